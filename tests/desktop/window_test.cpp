// The SDL2 window on a real X server (a private Xvfb per test, with or without openbox as the
// window manager): under a window manager the framed window fits the screen once the manager
// has reported its frame, and fullscreen draws the letterboxed picture and maps the mouse in
// whatever the window really is, whether a window manager carries the switch out or not.
//
// Geometry and pixels are read back from the X server on a connection of the test's own, not
// from SDL. Waiting for the X server and the window manager is a poll of the condition (one
// turn of SDL's events each time) with a generous upper bound, never a fixed sleep.

#include <GLES2/gl2.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/desktop/sdl_window.h"
#include "engine/desktop/window_fit.h"
#include "tests/support/temp_dir.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vexel::desktop {
namespace {

// Up to 800 turns of at most 25 ms: about 20 s for a condition that a quiet machine meets in
// well under a second.
constexpr int kMaxTurns = 800;

bool pollUntil(const std::function<bool()>& done, int maxTurns = kMaxTurns) {
  for (int turn = 0; turn < maxTurns; ++turn) {
    if (done()) return true;
    SDL_Event e;
    // Returns at the first event, or after 25 ms without one.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_WaitEventTimeout(&e, 25)) continue;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) ::usleep(25000);
  }
  return done();
}

pid_t spawn(const std::vector<std::string>& argv, int keepFd, const std::string& display, const std::string& home) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
  if (!home.empty()) {
    // Whatever the window manager writes stays in the test's folder.
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  }
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keepFd) ::close(fd);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

// A private X server of one screen, optionally managed by openbox. Xvfb picks a free display
// number itself (-displayfd), so tests running side by side never share one.
class XServer {
 public:
  XServer(int width, int height, bool windowManager) {
    int fds[2];
    if (::pipe(fds) != 0) {
      error_ = "pipe failed";
      return;
    }
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                   std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
                  fds[1], "", "");
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    // Xvfb writes the display number and a newline once it accepts clients; EOF if it failed.
    while (::poll(&p, 1, 20000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    ::close(fds[0]);
    if (number.empty()) {
      error_ = "Xvfb did not start (scripts/setup installs xvfb)";
      return;
    }
    display_ = ":" + number;
    dpy_ = XOpenDisplay(display_.c_str());
    if (!dpy_) {
      error_ = "cannot connect to Xvfb at " + display_;
      return;
    }
    if (windowManager) {
      wm_ = spawn({"openbox", "--sm-disable"}, -1, display_, home_.path());
      // openbox announces itself on the root window once it manages the screen.
      const Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
      const bool up = pollUntil([&] {
        int status = 0;
        if (::waitpid(wm_, &status, WNOHANG) == wm_) return true;  // exited: reported below
        return rootHas(check);
      });
      if (!up || !rootHas(check)) {
        error_ = "openbox did not start (scripts/setup installs it)";
        return;
      }
    }
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  ~XServer() {
    if (dpy_) XCloseDisplay(dpy_);
    stop(wm_);
    stop(xvfb_);
    ::unsetenv("DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
  }
  const std::string& error() const { return error_; }
  Display* display() const { return dpy_; }

 private:
  bool rootHas(Atom property) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), property, 0, 1, False, AnyPropertyType, &type,
                                          &format, &count, &after, &data) == Success &&
                       type != None && count > 0;
    if (data) XFree(data);
    return found;
  }

  test::TempDir home_{"velmora-wm"};
  std::string error_, display_;
  pid_t xvfb_ = -1, wm_ = -1;
  Display* dpy_ = nullptr;
};

// The window as the X server has it: the client area in root coordinates and the frame the
// window manager reports (left, right, top, bottom; all 0 when none is reported).
struct XGeometry {
  IntRect client;
  long frame[4] = {0, 0, 0, 0};
  IntRect outer() const {
    return {client.x - int(frame[0]), client.y - int(frame[2]), client.w + int(frame[0] + frame[1]),
            client.h + int(frame[2] + frame[3])};
  }
  bool framed() const { return frame[0] || frame[1] || frame[2] || frame[3]; }
};

Window xWindow(const WindowContext& ctx) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(ctx.sdlWindow()), &info) || info.subsystem != SDL_SYSWM_X11)
    return 0;
  return info.info.x11.window;
}

XGeometry geometryOf(Display* dpy, Window w) {
  XGeometry g;
  XSync(dpy, False);
  Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &border, &depth)) return g;
  XTranslateCoordinates(dpy, w, root, 0, 0, &x, &y, &child);
  g.client = {x, y, int(width), int(height)};
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 4)
    for (int i = 0; i < 4; ++i) g.frame[i] = reinterpret_cast<long*>(data)[i];
  if (data) XFree(data);
  return g;
}

std::string describe(const IntRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// One turn of the window's frame loop without a game: events, then the window's own update.
void turn(WindowContext& ctx) {
  SDL_PumpEvents();
  ctx.update();
}

TEST(WindowOnX, UnderAWindowManagerTheFramedWindowFitsTheScreenOnceTheFrameIsKnown) {
  // 1366x768 with openbox: its frame is known only after the window is shown. The whole frame
  // must end up on the screen, the picture at the largest 3:4 size inside what the frame
  // leaves, and it must stay so.
  XServer x(1366, 768, true);
  ASSERT_EQ(x.error(), "");
  std::string error;
  auto ctx = WindowContext::create("velmora test", 768, 1024, &error);
  ASSERT_NE(ctx, nullptr) << error;
  const Window w = xWindow(*ctx);
  ASSERT_NE(w, 0u);
  const IntRect screen{0, 0, 1366, 768};
  auto fits = [&] {
    const XGeometry g = geometryOf(x.display(), w);
    const IntRect o = g.outer();
    return g.framed() && o.x >= screen.x && o.y >= screen.y && o.x + o.w <= screen.w && o.y + o.h <= screen.h &&
           g.client == fitAspect(768, 1024,
                                 {int(g.frame[0]), int(g.frame[2]), screen.w - int(g.frame[0] + g.frame[1]),
                                  screen.h - int(g.frame[2] + g.frame[3])});
  };
  const bool fitted = pollUntil([&] {
    turn(*ctx);
    return fits();
  });
  const XGeometry g = geometryOf(x.display(), w);
  EXPECT_TRUE(fitted) << "window " << describe(g.client) << ", frame " << describe(g.outer()) << " (extents "
                      << g.frame[0] << "," << g.frame[1] << "," << g.frame[2] << "," << g.frame[3] << ") on "
                      << describe(screen);
  // It stays where it is: further turns change nothing.
  for (int i = 0; i < 20; ++i) turn(*ctx);
  EXPECT_EQ(geometryOf(x.display(), w).client, g.client);
}

// The window's picture as the X server shows it: a pixel is "lit" when it is bright (the
// surface is cleared to white, the bars are black).
bool lit(XImage* image, int x, int y) {
  const unsigned long p = XGetPixel(image, x, y);
  return (p & 0xff) > 200 && ((p >> 8) & 0xff) > 200 && ((p >> 16) & 0xff) > 200;
}

// The letterbox seen on screen is `box` (in window coordinates): lit inside (its corners and
// centre), dark just outside. Read from the root window, as a screenshot is.
std::string pictureMismatch(Display* dpy, Window w, const IntRect& box) {
  const XGeometry g = geometryOf(dpy, w);
  const int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, unsigned(sw), unsigned(sh), AllPlanes, ZPixmap);
  if (!image) return "no image";
  std::string why;
  const int r = box.x + box.w - 1, b = box.y + box.h - 1;
  const struct {
    int x, y;
    bool inside;
  } points[] = {
      {box.x, box.y, true},
      {r, box.y, true},
      {box.x, b, true},
      {r, b, true},
      {box.x + box.w / 2, box.y + box.h / 2, true},
      {box.x - 1, box.y, false},
      {r + 1, b, false},
      {box.x - 1, b, false},
  };
  for (const auto& p : points) {
    // Points of the window only, and only where it is on the screen.
    const int x = g.client.x + p.x, y = g.client.y + p.y;
    if (p.x < 0 || p.y < 0 || p.x >= g.client.w || p.y >= g.client.h || x < 0 || y < 0 || x >= sw || y >= sh) continue;
    if (lit(image, x, y) != p.inside)
      why += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ") " + (p.inside ? "dark" : "lit");
  }
  XDestroyImage(image);
  return why;
}

TEST(WindowOnX, FullscreenDrawsAndMapsTheMouseInWhatTheWindowReallyIs) {
  // A 1000x500 window switched to fullscreen on a 1366x768 screen: with a window manager it
  // becomes 1366x768; without one nothing carries the switch out and it stays 1000x500 (while
  // SDL's own record says 1366x768, and keeps saying so after leaving). Either way the picture
  // is letterboxed into the real window, whole, and the mouse maps through that letterbox. The
  // size given before the switch is the user's: back from fullscreen, it is kept (the frame the
  // window manager reports again then is no reason to fit the window anew).
  struct Case {
    bool windowManager;
    IntRect fullscreenBox;  // where the picture is drawn in the fullscreen window
  } cases[] = {
      {false, {312, 0, 375, 500}},
      {true, {395, 0, 576, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowManager ? "with openbox" : "without a window manager");
    XServer x(1366, 768, c.windowManager);
    ASSERT_EQ(x.error(), "");
    std::string error;
    auto ctx = WindowContext::create("velmora test", 768, 1024, &error);
    ASSERT_NE(ctx, nullptr) << error;
    const Window w = xWindow(*ctx);
    auto* sdl = static_cast<SDL_Window*>(ctx->sdlWindow());
    SDL_SetWindowSize(sdl, 1000, 500);
    SDL_SetWindowPosition(sdl, 100, 100);
    ASSERT_TRUE(pollUntil([&] {
      turn(*ctx);
      const IntRect client = geometryOf(x.display(), w).client;
      return client.w == 1000 && client.h == 500;
    })) << describe(geometryOf(x.display(), w).client);
    // The window's own picture: the surface cleared to white.
    auto present = [&] {
      ctx->makeCurrent();
      glBindFramebuffer(GL_FRAMEBUFFER, ctx->surfaceFramebuffer());
      glClearColor(1, 1, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      ctx->swap();
    };
    // Points in the window and the surface point each must reach, or none in a bar.
    auto checkMouse = [&](const IntRect& box) {
      const struct {
        int x, y;
        bool inside;
        float sx, sy;
      } points[] = {
          {box.x, box.y, true, 0, 0},
          {box.x + box.w / 2, box.y + box.h / 2, true, 384, 512},
          {box.x - 1, box.y + box.h / 2, false, 0, 0},
          {box.x + box.w, box.y + box.h / 2, false, 0, 0},
      };
      for (const auto& p : points) {
        Vec2 s(-1, -1);
        EXPECT_EQ(ctx->windowToSurface(p.x, p.y, &s), p.inside) << "window point " << p.x << "," << p.y;
        if (p.inside) {
          EXPECT_NEAR(s.x, p.sx, 3) << "window point " << p.x << "," << p.y;
          EXPECT_NEAR(s.y, p.sy, 3) << "window point " << p.x << "," << p.y;
        }
      }
    };

    ctx->toggleFullscreen();
    EXPECT_TRUE(ctx->isFullscreen());
    const int wantW = c.fullscreenBox.w == 576 ? 1366 : 1000;
    std::string mismatch;
    const bool shown = pollUntil([&] {
      turn(*ctx);
      present();
      if (geometryOf(x.display(), w).client.w != wantW) return false;
      mismatch = pictureMismatch(x.display(), w, c.fullscreenBox);
      return mismatch.empty();
    });
    EXPECT_TRUE(shown) << "fullscreen window " << describe(geometryOf(x.display(), w).client)
                       << ", picture expected at " << describe(c.fullscreenBox) << ":" << mismatch;
    checkMouse(c.fullscreenBox);

    // Back to the 1000x500 window: picture and mouse follow it again.
    ctx->toggleFullscreen();
    EXPECT_FALSE(ctx->isFullscreen());
    const IntRect windowBox{312, 0, 375, 500};
    const bool back = pollUntil([&] {
      turn(*ctx);
      present();
      if (geometryOf(x.display(), w).client.w != 1000) return false;
      mismatch = pictureMismatch(x.display(), w, windowBox);
      return mismatch.empty();
    });
    EXPECT_TRUE(back) << "window " << describe(geometryOf(x.display(), w).client) << ":" << mismatch;
    checkMouse(windowBox);
  }
}

}  // namespace
}  // namespace vexel::desktop
