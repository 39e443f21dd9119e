#pragma once
// The photo a player shares from a level.
//
// CapturePhotoAndShare() runs synchronously inside a button callback:
//   1. forgets every texture in the cache (live sprites keep theirs);
//   2. makes `hidden` invisible and undoes `level`'s banner squeeze (scale-y 1);
//   3. draws `subject` and its children into a render texture of the window size;
//   4. restores the squeeze as ScaleMyView_Init() sets it and makes `hidden` visible again
//      (visible whatever it was before);
//   5. saves the picture top-down with its alpha as "Image_Save.png" in the writable folder,
//      replacing the previous photo, and opens the platform's share sheet for it.
// Returns true when the file was written.

#include <vector>

namespace vexel {
class Node;
}
class GameLayer;

bool CapturePhotoAndShare(vexel::Node* subject, GameLayer* level, const std::vector<vexel::Node*>& hidden);
