/*
 * Builds shader programs and offscreen framebuffers through plain GLES2 calls, keeping no state
 * between calls. A program takes two compile() calls and one link; a failure is logged and the
 * remaining steps still run. The caller owns the names it gets back.
 */
#include "engine/render/gl_objects.h"

#include "engine/base/log.h"

namespace vexel::gl {

namespace {

// Returns the shader even when it failed, so the failure shows again at the link, which sets
// *linked.
GLuint compile(GLenum type, const char* source, const char* what) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[1024] = {0};
    glGetShaderInfoLog(s, sizeof text - 1, nullptr, text);
    warn("%s: GL shader does not compile: %s", what, text);
  }
  return s;
}

}  // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::initializer_list<const char*> attributes,
                    const char* what, bool* linked) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, what);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, what);
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  GLuint location = 0;
  // Bindings take effect at the next link, so they precede it; "a_pos", "a_uv", "a_color" get 0,
  // 1, 2.
  for (const char* name : attributes) glBindAttribLocation(program, location++, name);
  glLinkProgram(program);
  // Attached shaders are only marked here and go with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) warn("%s: GL program does not link", what);
  if (linked) *linked = ok != 0;
  return program;
}

bool createTextureFramebuffer(int width, int height, GLint filter, GLuint& texture, GLuint& framebuffer) {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Null allocates storage without filling it: the pixels are undefined until cleared or drawn.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindTexture(GL_TEXTURE_2D, 0);
  return complete;
}

}  // namespace vexel::gl
