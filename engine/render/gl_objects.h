#pragma once
// GL objects that the renderer and the platform's GL contexts build the same way: a shader
// program from two sources, and a texture-backed framebuffer (a surface drawn offscreen).
// Both need a current GLES2 context.

#include <GLES2/gl2.h>

#include <initializer_list>

namespace vexel::gl {

// Compiles both shaders and links them, binding `attributes` to locations 0, 1, ... in order.
// A shader that does not compile or a program that does not link is reported with warn(),
// naming `what`; the program is returned either way (the caller may carry on without it), and
// *linked says whether it linked.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::initializer_list<const char*> attributes,
                    const char* what, bool* linked = nullptr);

// An RGBA texture of width x height pixels (no mipmaps, clamped, `filter` for both directions)
// and a framebuffer drawing into it. The framebuffer is left bound, the texture unbound. Returns
// whether the framebuffer is complete; both names are set in any case, for the caller to free.
bool createTextureFramebuffer(int width, int height, GLint filter, GLuint& texture, GLuint& framebuffer);

}  // namespace vexel::gl
