// The OpenGL backend: shader programs, the mesh and texture caches, and the drawing of each pass of
// a frame description, then the interface over the game view.
#include "platform/sdl/gl_renderer.h"

#include <cstddef>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/gpu_resource.h"
#include "engine/render/render_frame.h"
#include "platform/sdl/gl_api.h"
#include "platform/sdl/gl_shaders.h"

namespace platform::sdl {

using namespace engine;
namespace {

// Returns the shader's name, or 0 after logging the driver's message. The shader belongs to the
// caller; on failure it is already deleted here.
GLuint Compile(GLenum kind, const char* glsl, const char* name) {
  // The local string keeps the characters alive while GL reads them through the raw pointer below;
  // a temporary would be gone by then.
  const std::string text = gl::ShaderSource(glsl);
  const char* source = text.c_str();
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[2048] = {};
    glGetShaderInfoLog(s, sizeof info, nullptr, info);
    Log::Error("GL: the {} shader of \"{}\" does not compile: {}", kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
               name, info);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Builds a program from two sources, or returns 0 when a stage does not compile or the two do not
// fit together. GlRenderer::Create treats a 0 from here as a failed start.
GLuint Link(const char* vs, const char* fs, const char* name) {
  // Both stages are compiled before either result is checked, so one run logs the errors of both.
  GLuint v = Compile(GL_VERTEX_SHADER, vs, name), f = Compile(GL_FRAGMENT_SHADER, fs, name);
  if (!v || !f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader only marks it: GL keeps it until the program goes, so no shader
  // names need to be stored beside the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[2048] = {};
    glGetProgramInfoLog(p, sizeof info, nullptr, info);
    Log::Error("GL: the program \"{}\" does not link: {}", name, info);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// A program and the locations of its uniforms, each looked up once (names are literals).
struct Program {
  // 0 until a link has succeeded; the destructor of State skips such programs.
  GLuint id = 0;
  std::vector<std::pair<const char*, GLint>> where;
  // A linear search, cheap for the handful of names a program has. The pointer is stored and not
  // the text, so a name must outlive the program. A uniform the program lacks gives -1, which is
  // remembered like any other location, and GL ignores a glUniform call on -1.
  GLint operator[](const char* name) {
    // The pointer comparison settles the usual case; strcmp catches the same name written as a
    // literal elsewhere with another address.
    for (const auto& [n, loc] : where)
      if (n == name || std::strcmp(n, name) == 0) return loc;
    const GLint loc = glGetUniformLocation(id, name);
    where.emplace_back(name, loc);
    return loc;
  }
};

// A mesh on the GPU: the vertex array, its vertex and index buffers, and the number of indices to
// draw. Owned by State::meshes and freed there.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

// A texture on the GPU with the version of the engine's texture it was filled from. TextureFor
// uploads again when the two versions differ.
struct GpuTexture {
  GLuint texture = 0;
  uint32_t version = 0;
  // Both stay 0 for ordinary images.
  GLuint fbo = 0, depth = 0;  // render targets
};

void SetColor3(GLint loc, const Color& c) { glUniform3f(loc, c.r, c.g, c.b); }

// What each instance of a mesh draw carries (the mesh program's attributes 2 to 10).
struct MeshInstance {
  // Column by column, as glm stores it: four attributes of four floats, 2 to 5.
  float model[16];
  // Three columns of three floats with no padding, attributes 6 to 8; colour and emissive follow
  // as 9 and 10.
  float normal[9];
  float color[4];
  float emissive[3];
};
// 16 + 9 + 4 + 3 = 32 floats, 128 bytes. The attribute offsets and the buffer stride rely on there
// being no padding.
static_assert(sizeof(MeshInstance) == 32 * sizeof(float));
constexpr GLuint kFirstInstanceAttribute = 2, kInstanceAttributes = 9;

// Points the instance attributes of the bound vertex array at instance `first` of the bound buffer.
void PointInstances(size_t first) {
  // Moving the pointers stands in for a base instance, which neither GL 3.3 nor GLES 3.0 offers
  // for instanced draws. For first = 3 the base is 3 * 128 = 384 bytes, and the second column of
  // the normal matrix starts at 384 + 64 + 12 = 460.
  const size_t base = first * sizeof(MeshInstance);
  constexpr GLsizei stride = sizeof(MeshInstance);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
  for (GLuint c = 0; c < 3; ++c)
    glVertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, normal) + c * 3 * sizeof(float)));
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
  glVertexAttribPointer(10, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(MeshInstance, emissive)));
}

// The instances a run of draws starting at `first` can share: the same mesh and the same switches.
uint32_t RunLength(const std::vector<DrawItem>& items, uint32_t first, uint32_t end) {
  // Needs first < end. The result is at least 1, which keeps the loop in DrawMeshes moving. Four
  // items with meshes A, A, B, A and equal flags give 2 from the first: only neighbours join, so
  // the drawing order is kept.
  const DrawItem& d = items[first];
  uint32_t n = 1;
  while (first + n < end && items[first + n].mesh == d.mesh && items[first + n].flags == d.flags) ++n;
  return n;
}

}  // namespace

// Owns the GL objects of the renderer: programs, caches keyed by the engine's resource ids, and
// streaming buffers that only grow. The capacities are in bytes, not elements. The names are plain
// integers, so this must be destroyed while the GL context is still current.
struct GlRenderer::State {
  Program mesh, sky, shadow, particle, ui;
  // For the sky, which reads no attributes: a core context still refuses to draw without a vertex
  // array bound.
  GLuint emptyVao = 0;
  GLuint particleVao = 0, particleVbo = 0;
  size_t particleCapacity = 0;
  GLuint shadowVao = 0, shadowVbo = 0;
  size_t shadowCapacity = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  size_t uiVertexCapacity = 0, uiIndexCapacity = 0;
  // One white pixel, bound for interface batches without a texture, so that they can use the same
  // shader as the textured ones.
  GLuint white = 0;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  std::vector<MeshInstance> instances;  // scratch: every mesh draw of the frame, keeps its capacity
  std::unordered_map<uint32_t, GpuMesh> meshes;
  std::unordered_map<uint32_t, GpuTexture> textures;
  // Scratch list for FreeReleased.
  std::vector<uint32_t> released;

  // Also runs when Create gives up halfway: names still 0 are ignored by the glDelete calls, and
  // programs are checked first.
  ~State() {
    for (auto& [id, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures) {
      glDeleteTextures(1, &t.texture);
      if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
      if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    }
    for (Program* p : {&mesh, &sky, &shadow, &particle, &ui})
      if (p->id) glDeleteProgram(p->id);
    GLuint vaos[] = {emptyVao, particleVao, uiVao, shadowVao};
    glDeleteVertexArrays(4, vaos);
    GLuint buffers[] = {particleVbo, uiVbo, uiIbo, instanceVbo, shadowVbo};
    glDeleteBuffers(5, buffers);
    glDeleteTextures(1, &white);
  }

  // Uploads a mesh the first time it is drawn and then finds it by id. A cached mesh is not
  // compared with its source again, so changed geometry needs a new id. The reference holds until
  // the entry is erased, since an unordered_map does not move its elements when it grows.
  const GpuMesh& MeshFor(const Mesh& m) {
    auto it = meshes.find(m.Id());
    if (it != meshes.end()) return it->second;
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    // Bound before the buffers: the vertex array records the attribute pointers and the index
    // buffer set from here on.
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.Vertices().size() * sizeof(MeshVertex)), m.Vertices().data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.Indices().size() * sizeof(uint32_t)), m.Indices().data(),
                 GL_STATIC_DRAW);
    // The instance attributes come from the frame's instance buffer, one step per instance.
    for (GLuint a = kFirstInstanceAttribute; a < kFirstInstanceAttribute + kInstanceAttributes; ++a) {
      // Only the switch and the step are set here. PointInstances gives these attributes their
      // buffer and offset before each draw.
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    g.count = GLsizei(m.Indices().size());
    // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
    glBindVertexArray(0);
    return meshes.emplace(m.Id(), g).first->second;
  }

  // Returns the GPU copy, filling it when it is new or its version is behind. An upload leaves the
  // texture bound, and for a render target also its framebuffer, so callers bind what they need
  // after this call.
  GpuTexture& TextureFor(const Texture& t) {
    GpuTexture& g = textures[t.Id()];
    // The name is tested as well as the version: a fresh entry has version 0 and could otherwise
    // pass for an up-to-date texture.
    if (g.texture && g.version == t.Version()) return g;
    if (!g.texture) glGenTextures(1, &g.texture);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    // Read only during an upload, so a change of smoothing reaches GL together with a new version.
    const GLint filter = t.smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are tightly packed. With GL's default alignment of 4, a one-byte-per-pixel image 5 wide
    // would be read as if its rows took 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t.IsRenderTarget()) {
      // Storage without contents: the camera pass that draws into it supplies the picture. A new
      // version allocates again, so the earlier picture is lost.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      // The framebuffer and depth buffer names are made once and kept; a new version only gives
      // the depth buffer storage of the new size.
      if (!g.fbo) {
        glGenFramebuffers(1, &g.fbo);
        glGenRenderbuffers(1, &g.depth);
      }
      glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.Width(), t.Height());
      glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
    } else if (t.Format() == TextureFormat::R8) {
      // Read as white with the value in alpha: a mask, or the font's distance field.
#if defined(BRIO_GLES)
      // WebGL has no texture swizzle: the texture is made white with the value in alpha.
      std::vector<uint8_t> rgba(t.Pixels().size() * 4, 255);
      // The other three bytes stay at the 255 they were filled with: pixel 2 writes byte 11 and
      // leaves 8 to 10 white.
      for (size_t i = 0; i < t.Pixels().size(); ++i) rgba[i * 4 + 3] = t.Pixels()[i];
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
#else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.Width(), t.Height(), 0, GL_RED, GL_UNSIGNED_BYTE, t.Pixels().data());
      // Sampling gives (1, 1, 1, red), so the shaders read a mask just like a white RGBA image
      // with alpha.
      const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
#endif
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.Pixels().data());
    }
    // Set after the upload, so that the next call with the same version returns early.
    g.version = t.Version();
    return g;
  }

  // Frees the GPU copies of resources the engine has let go. Draw calls it before any cache
  // lookup, so no reference from MeshFor or TextureFor is in use while entries are erased.
  void FreeReleased() {
    released.clear();
    TakeReleasedGpuResourceIds(released);
    for (uint32_t id : released) {
      // The list does not say which kind an id is, so both caches are searched. An id in neither
      // belongs to something that was never drawn, and is passed over.
      if (auto m = meshes.find(id); m != meshes.end()) {
        glDeleteVertexArrays(1, &m->second.vao);
        glDeleteBuffers(1, &m->second.vbo);
        glDeleteBuffers(1, &m->second.ibo);
        meshes.erase(m);
      }
      if (auto t = textures.find(id); t != textures.end()) {
        glDeleteTextures(1, &t->second.texture);
        if (t->second.fbo) glDeleteFramebuffers(1, &t->second.fbo);
        if (t->second.depth) glDeleteRenderbuffers(1, &t->second.depth);
        textures.erase(t);
      }
    }
  }
};

// Needs a current GL context. Returns null, after logging, when the entry points or a program are
// not to be had; State then cleans up whatever was already made.
std::unique_ptr<GlRenderer> GlRenderer::Create() {
#if !defined(BRIO_GLES)
  // Makes GLEW load the entry points it would otherwise leave out in a core context, where its
  // extension query can fail.
  glewExperimental = GL_TRUE;
  const GLenum err = glewInit();
  // Without an X display GLEW reports that it found no GLX, but the core entry points of an EGL
  // context (SDL's offscreen driver) are loaded all the same.
  if (err != GLEW_OK && err != GLEW_ERROR_NO_GLX_DISPLAY) {
    Log::Error("GL: cannot load the OpenGL entry points ({})", reinterpret_cast<const char*>(glewGetErrorString(err)));
    return nullptr;
  }
  // glewInit can itself leave a GL error behind in a core context; it is drained so that a later
  // glGetError does not report it as the renderer's.
  while (glGetError() != GL_NO_ERROR) {
  }
  // GLEW leaves the pointer null for a function it did not find; calling it would crash.
  if (!glGenVertexArrays || !glCreateShader || !glGenFramebuffers || !glVertexAttribDivisor) {
    Log::Error("GL: the context lacks OpenGL 3.3 core functions");
    return nullptr;
  }
#endif
  auto s = std::make_unique<State>();
  s->mesh.id = Link(glsl::kMeshVertex, glsl::kMeshFragment, "mesh");
  s->sky.id = Link(glsl::kSkyVertex, glsl::kSkyFragment, "sky");
  s->shadow.id = Link(glsl::kShadowVertex, glsl::kShadowFragment, "shadow");
  s->particle.id = Link(glsl::kParticleVertex, glsl::kParticleFragment, "particle");
  s->ui.id = Link(glsl::kUiVertex, glsl::kUiFragment, "interface");
  if (!s->mesh.id || !s->sky.id || !s->shadow.id || !s->particle.id || !s->ui.id) return nullptr;

  glGenVertexArrays(1, &s->emptyVao);

  // Its attributes are set up in DrawParticles, because their offsets change with each batch.
  glGenVertexArrays(1, &s->particleVao);
  glGenBuffers(1, &s->particleVbo);

  // Blob shadows: one instance each, from the frame's list of shadows.
  glGenVertexArrays(1, &s->shadowVao);
  glGenBuffers(1, &s->shadowVbo);
  glBindVertexArray(s->shadowVao);
  // Centre, radius and opacity advance once per shadow. DrawShadows sets their pointers for each
  // pass, since a pass starts at its own place in the buffer.
  for (GLuint a = 0; a < 3; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);

  glGenVertexArrays(1, &s->uiVao);
  glBindVertexArray(s->uiVao);
  glGenBuffers(1, &s->uiVbo);
  glGenBuffers(1, &s->uiIbo);
  glBindBuffer(GL_ARRAY_BUFFER, s->uiVbo);
  // The index buffer binding is stored in the vertex array, so DrawInterface gets it back by
  // binding uiVao alone. The attribute pointers likewise remember uiVbo, and growing that buffer
  // later keeps its name, so they stay valid.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s->uiIbo);
  constexpr GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  // Normalised: a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, outlineColor)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, mode)));
  glBindVertexArray(0);

  glGenTextures(1, &s->white);
  glBindTexture(GL_TEXTURE_2D, s->white);
  const uint8_t px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  // GL's default minifying filter expects mipmaps, without which this texture would count as
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // Turned on only once nothing can fail any more, so it is always paired with the destructor that
  // turns it off.
  SetGpuReleaseListening(true);
  Log::Info("GL: {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(s)));
}

GlRenderer::GlRenderer(std::unique_ptr<State> state) : s_(std::move(state)) {}

// Listening stops first; State is destroyed after this body and frees the GL objects, so the
// context must outlive the renderer.
GlRenderer::~GlRenderer() { SetGpuReleaseListening(false); }

// A frame is drawn in steps: the whole drawable cleared (the letterbox black), every mesh draw's
// instance data sent in one buffer, then each camera pass (its target, its clear or sky, opaque
// meshes, blob shadows, transparent meshes, particles), then the interface over the game view.
void GlRenderer::Draw(const RenderFrame& frame, uint32_t fbo, int viewX, int viewY, int drawableWidth,
                      int drawableHeight) {
  // The counters start from zero, so they describe the latest Draw and not a running total.
  stats_ = {};
  shadowsUploaded_ = false;
  s_->FreeReleased();
  BeginFrame(fbo, drawableWidth, drawableHeight);
  // Once for the whole frame and before the passes: DrawMeshes relies on item i of the frame being
  // instance i of the buffer.
  UploadInstances(frame);
  for (const CameraPass& pass : frame.passes) {
    ++stats_.passes;
    const int drawsBefore = stats_.drawCalls;
    // Must come before ClearPass, which clears whatever target and rectangle are bound.
    BeginPass(pass, fbo, viewX, viewY);
    const Mat4 viewProj = pass.projection * pass.view;
    ClearPass(pass, viewProj);
    // Leaves the mesh program in use, which DrawMeshes expects.
    SetPassLighting(pass, viewProj);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    DrawMeshes(frame, pass.opaque, pass.lighting.fog);
    // Shadows lie on the ground under the transparent things; neither writes depth.
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up properly in a render target: 0.5 over 0.5
    // gives 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give only 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent things are still tested against the opaque depth but do not hide one another.
    glDepthMask(GL_FALSE);
    DrawShadows(frame, pass, viewProj);
    // DrawShadows may have switched to its own program. The uniforms from SetPassLighting belong
    // to the mesh program and are still there.
    glUseProgram(s_->mesh.id);
    DrawMeshes(frame, pass.transparent, pass.lighting.fog);
    DrawParticles(frame, pass, viewProj);
    glDepthMask(GL_TRUE);
    // Includes the sky draw, as the count was taken before ClearPass.
    const int draws = stats_.drawCalls - drawsBefore;
    if (pass.target) {
      ++stats_.targetPasses;
      stats_.targetPassDraws += draws;
    } else {
      stats_.viewPassDraws += draws;
    }
  }
  DrawInterface(frame, fbo, viewX, viewY);
  // The passes and interface batches leave a scissor rectangle on, which would clip whatever is
  // drawn or cleared next in the window.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
}

void GlRenderer::BeginFrame(uint32_t fbo, int drawableWidth, int drawableHeight) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  // glClear obeys the scissor rectangle and the depth mask, not the viewport; both are reset so
  // that the whole drawable is cleared, bars included.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, drawableWidth, drawableHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Every mesh draw of the frame, in the order of the frame's items, as one buffer of instances.
void GlRenderer::UploadInstances(const RenderFrame& frame) {
  State& s = *s_;
  // Keeps its capacity from frame to frame, so a steady scene allocates nothing here.
  s.instances.resize(frame.items.size());
  for (size_t i = 0; i < frame.items.size(); ++i) {
    const DrawItem& d = frame.items[i];
    MeshInstance& m = s.instances[i];
    // The inverse transpose keeps normals perpendicular under uneven scale: a model stretched by 2
    // along x scales the normal's x by 0.5. The length is not restored here.
    const glm::mat3 normal = glm::inverseTranspose(glm::mat3(d.model));
    std::memcpy(m.model, glm::value_ptr(d.model), sizeof m.model);
    std::memcpy(m.normal, glm::value_ptr(normal), sizeof m.normal);
    m.color[0] = d.color.r, m.color[1] = d.color.g, m.color[2] = d.color.b, m.color[3] = d.color.a;
    m.emissive[0] = d.emissive.r, m.emissive[1] = d.emissive.g, m.emissive[2] = d.emissive.b;
  }
  // Without items the passes have no mesh draws either, so no buffer is needed.
  if (s.instances.empty()) return;
  if (!s.instanceVbo) glGenBuffers(1, &s.instanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
  const size_t bytes = s.instances.size() * sizeof(MeshInstance);
  // Grows to twice the need, so a slowly growing scene does not reallocate each frame: 1280 bytes
  // needed gives 2560, enough until the item count doubles.
  if (bytes > s.instanceCapacity) {
    s.instanceCapacity = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.instanceCapacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), s.instances.data());
}

// The pass's target (a render target, or the game view inside the drawable) and its viewport.
void GlRenderer::BeginPass(const CameraPass& pass, uint32_t fbo, int viewX, int viewY) {
  int x = pass.viewportX, y = pass.viewportY;
  // A target has its own origin; the window's view is shifted by the letterbox bars. With viewX =
  // 100, a viewport at x = 20 starts at 120 in the window but at 20 in a target.
  if (pass.target) {
    // The first use creates the framebuffer, so the name bound below exists by then.
    GpuTexture& t = s_->TextureFor(*pass.target);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    x += viewX;
    y += viewY;
  }
  glViewport(x, y, pass.viewportWidth, pass.viewportHeight);
  // Confines the pass's clear to its viewport, since glClear ignores the viewport itself. Without
  // it, a small second camera would wipe the whole view.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, pass.viewportWidth, pass.viewportHeight);
  // Needed for the depth clear that follows, which does nothing while depth writes are off.
  glDepthMask(GL_TRUE);
}

// Works on the target and rectangle that BeginPass has set. Each kind that clears colour also
// clears depth, so earlier passes cannot hide this one's meshes.
void GlRenderer::ClearPass(const CameraPass& pass, const Mat4& viewProj) {
  State& s = *s_;
  switch (pass.clear) {
    case CameraClear::Sky: {
      // The sky is drawn whatever depth is already there, and with the test off it writes no depth
      // either.
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      glUseProgram(s.sky.id);
      // Takes screen positions back into the world, which is how a sky without geometry can follow
      // the camera.
      const Mat4 inv = glm::inverse(viewProj);
      glUniformMatrix4fv(s.sky["uInverseViewProj"], 1, GL_FALSE, glm::value_ptr(inv));
      SetColor3(s.sky["uTop"], pass.skyTop);
      SetColor3(s.sky["uHorizon"], pass.skyHorizon);
      SetColor3(s.sky["uBottom"], pass.skyBottom);
      glBindVertexArray(s.emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.drawCalls;
      ++stats_.skyDraws;
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClear::SolidColor:
      glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, pass.clearColor.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::DepthOnly:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    // Colour and depth both stay, so this pass's meshes can be hidden by those of an earlier pass
    // in the same target.
    case CameraClear::Nothing:
      break;
  }
}

// The mesh program with the pass's camera, light, ambient and fog.
void GlRenderer::SetPassLighting(const CameraPass& pass, const Mat4& viewProj) {
  Program& p = s_->mesh;
  const PassLighting& L = pass.lighting;
  glUseProgram(p.id);
  glUniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3f(p["uLightDirection"], L.lightDirection.x, L.lightDirection.y, L.lightDirection.z);
  // Without a light the colour is black, which takes the light's share away with no separate
  // switch in the shader.
  SetColor3(p["uLightColor"], L.hasLight ? L.lightColor : Color(0, 0, 0));
  SetColor3(p["uAmbientSky"], L.ambientSky);
  SetColor3(p["uAmbientEquator"], L.ambientEquator);
  SetColor3(p["uAmbientGround"], L.ambientGround);
  glUniform3f(p["uCameraPosition"], pass.position.x, pass.position.y, pass.position.z);
  SetColor3(p["uFogColor"], L.fogColor);
  // Four values in one uniform; the mode travels as a float beside the distances and the density.
  glUniform4f(p["uFogParams"], float(L.fogMode), L.fogStart, L.fogEnd, L.fogDensity);
}

// A range of mesh draws, each run of one mesh with the same switches as one instanced call (the
// engine puts an arena's repeated props and crowd next to each other). Instances draw in order, so
// a run of transparent draws still blends back to front.
void GlRenderer::DrawMeshes(const RenderFrame& frame, Range range, bool fog) {
  State& s = *s_;
  if (range.count == 0) return;
  // Looked up once before the loop rather than for each run.
  const GLint uUnlit = s.mesh["uUnlit"], uFog = s.mesh["uFog"];
  const uint32_t end = range.first + range.count;
  for (uint32_t i = range.first; i < end;) {
    const DrawItem& d = frame.items[i];
    const uint32_t n = RunLength(frame.items, i, end);
    const GpuMesh& g = s.MeshFor(*d.mesh);
    glUniform1i(uUnlit, (d.flags & DrawFlags::kUnlit) ? 1 : 0);
    // Fog needs both the pass to have it and the item not to opt out.
    glUniform1i(uFog, fog && !(d.flags & DrawFlags::kNoFog) ? 1 : 0);
    // The engine's view is left-handed: outward faces come out clockwise on screen.
    glFrontFace((d.flags & DrawFlags::kMirrored) ? GL_CCW : GL_CW);
    glBindVertexArray(g.vao);
    // After MeshFor, which binds a new mesh's own buffer while uploading it.
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
    PointInstances(i);
    glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, GLsizei(n));
    ++stats_.drawCalls;
    ++stats_.meshDraws;
    // Triangles per mesh times instances: 36 indices drawn 10 times count as 120.
    stats_.triangles += g.count / 3 * int(n);
    i += n;
  }
}

// The pass's blob shadows in one instanced call (instances draw in order, so overlapping shadows
// blend as they would one by one). The frame's shadows go to the buffer once, with the first pass
// that has any.
void GlRenderer::DrawShadows(const RenderFrame& frame, const CameraPass& pass, const Mat4& viewProj) {
  State& s = *s_;
  // Returns before touching any state; Draw selects the mesh program again either way.
  if (!pass.shadows.count) return;
  // The flat quads are to be seen whichever way they wind. Culling comes back on at the end,
  // because the transparent meshes follow.
  glDisable(GL_CULL_FACE);
  glUseProgram(s.shadow.id);
  glUniformMatrix4fv(s.shadow["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
  glBindVertexArray(s.shadowVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.shadowVbo);
  if (!shadowsUploaded_) {
    shadowsUploaded_ = true;
    // All the frame's shadows, not just this pass's: later passes reuse the buffer and only move
    // their starting offset.
    const size_t bytes = frame.shadows.size() * sizeof(ShadowItem);
    if (bytes > s.shadowCapacity) {
      s.shadowCapacity = bytes * 2;
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.shadowCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), frame.shadows.data());
  }
  constexpr GLsizei stride = sizeof(ShadowItem);
  const size_t base = size_t(pass.shadows.first) * sizeof(ShadowItem);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(ShadowItem, center)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(ShadowItem, radius)));
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(ShadowItem, opacity)));
  // Four corners per instance make a strip of two triangles. The attributes step per instance, so
  // all four corners see the same shadow.
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(pass.shadows.count));
  ++stats_.drawCalls;
  ++stats_.shadowDraws;
  stats_.triangles += 2 * int(pass.shadows.count);
  glEnable(GL_CULL_FACE);
}

// Every batch's billboards in one buffer, drawn instanced batch by batch.
void GlRenderer::DrawParticles(const RenderFrame& frame, const CameraPass& pass, const Mat4& viewProj) {
  State& s = *s_;
  if (!pass.particles.count) return;
  glDisable(GL_CULL_FACE);
  glUseProgram(s.particle.id);
  glUniformMatrix4fv(s.particle["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
  // glm indexes by column and then row, so these are the first two rows of the view's rotation:
  // the camera's right and up axes in world space, along which the billboards are spread to face
  // it.
  const Vec3 right(pass.view[0][0], pass.view[1][0], pass.view[2][0]);
  const Vec3 up(pass.view[0][1], pass.view[1][1], pass.view[2][1]);
  glUniform3f(s.particle["uRight"], right.x, right.y, right.z);
  glUniform3f(s.particle["uUp"], up.x, up.y, up.z);
  glBindVertexArray(s.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.particleVbo);
  const size_t bytes = frame.billboards.size() * sizeof(Billboard);
  if (bytes > s.particleCapacity) {
    s.particleCapacity = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.particleCapacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), frame.billboards.data());
  constexpr GLsizei stride = sizeof(Billboard);
  for (GLuint a = 0; a < 4; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  // Consecutive batches of one shape and blend whose billboards follow each other in the buffer
  // (effects of one kind side by side in depth) go in one call: the same instances in the same order.
  const uint32_t end = pass.particles.first + pass.particles.count;
  // Batches of 5 from billboard 0 and 3 from billboard 5, alike in shape and blend, become one
  // draw of 8. A third starting at 10 does not continue at 8, so it begins a new draw.
  for (uint32_t b = pass.particles.first; b < end;) {
    const ParticleBatch& batch = frame.particleBatches[b];
    uint32_t count = batch.count, next = b + 1;
    while (next < end) {
      const ParticleBatch& n = frame.particleBatches[next];
      if (n.shape != batch.shape || n.additive != batch.additive || n.first != batch.first + count) break;
      count += n.count;
      ++next;
    }
    b = next;
    const size_t base = size_t(batch.first) * sizeof(Billboard);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Billboard, position)));
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Billboard, size)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Billboard, color)));
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Billboard, rotation)));
    glUniform1i(s.particle["uShape"], int(batch.shape));
    if (batch.additive) {
      // Additive light adds to the colour and leaves the target's alpha as it was.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(count));
    ++stats_.drawCalls;
    ++stats_.particleDraws;
    stats_.triangles += 2 * int(count);
  }
  // Puts back the ordinary blend, in case the last batch was additive.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// The interface, over the whole game view.
void GlRenderer::DrawInterface(const RenderFrame& frame, uint32_t fbo, int viewX, int viewY) {
  State& s = *s_;
  // The last pass may have been drawing into a render target, so the window's framebuffer is bound
  // again.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(viewX, viewY, frame.width, frame.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (!frame.uiBatches.empty()) {
    glUseProgram(s.ui.id);
    glUniform2f(s.ui["uScreen"], float(frame.width), float(frame.height));
    glUniform1i(s.ui["uTexture"], 0);
    glBindVertexArray(s.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.uiVbo);
    const size_t vbytes = frame.uiVertices.size() * sizeof(UiVertex);
    if (vbytes > s.uiVertexCapacity) {
      s.uiVertexCapacity = vbytes * 2;
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.uiVertexCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), frame.uiVertices.data());
    const size_t ibytes = frame.uiIndices.size() * sizeof(uint32_t);
    // This target means the index buffer recorded in uiVao, so the vertex array has to be bound
    // first.
    if (ibytes > s.uiIndexCapacity) {
      s.uiIndexCapacity = ibytes * 2;
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s.uiIndexCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ibytes), frame.uiIndices.data());
    glActiveTexture(GL_TEXTURE0);
    for (const UiBatch& b : frame.uiBatches) {
      // A width of 0 or less means no clip of its own. The rectangle is then set to the whole
      // view, since the previous batch's would still apply.
      if (b.clipWidth > 0) {
        glEnable(GL_SCISSOR_TEST);
        // Clip rectangles are relative to the game view; the window's scissor needs the letterbox
        // offset added.
        glScissor(viewX + b.clipX, viewY + b.clipY, b.clipWidth, b.clipHeight);
      } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewX, viewY, frame.width, frame.height);
      }
      bool flip = false;
      if (b.texture) {
        glBindTexture(GL_TEXTURE_2D, s.TextureFor(*b.texture).texture);
        // A camera's picture has its first row at the bottom, unlike decoded images.
        flip = b.texture->IsRenderTarget();
      } else {
        glBindTexture(GL_TEXTURE_2D, s.white);
      }
      glUniform1i(s.ui["uFlipV"], flip ? 1 : 0);
      // With an index buffer bound, the pointer argument is a byte offset: a first index of 6
      // gives 24.
      glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(size_t(b.firstIndex) * sizeof(uint32_t)));
      ++stats_.drawCalls;
      ++stats_.interfaceDraws;
      stats_.triangles += int(b.indexCount / 3);
    }
  }
}

// Blocks until the GPU has carried out everything issued so far.
void GlRenderer::Finish() { glFinish(); }

// Fills `out` with width * height RGBA pixels, top row first, as image files expect. It binds only
// the read framebuffer, so the one being drawn to is unaffected, and leaves read framebuffer 0
// bound.
void GlRenderer::ReadPixels(uint32_t fbo, int x, int y, int width, int height, std::vector<uint8_t>& out) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  out.resize(size_t(width) * size_t(height) * 4);
  std::vector<uint8_t> rows(out.size());
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL's first row is the bottom one.
  const size_t stride = size_t(width) * 4;
  // Copies the rows in reverse: with a height of 3, output row 0 takes GL's row 2 and row 2 takes
  // GL's row 0.
  for (int r = 0; r < height; ++r)
    std::copy_n(rows.data() + size_t(height - 1 - r) * stride, stride, out.data() + size_t(r) * stride);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

// An offscreen framebuffer with colour and depth; the depth is there because the renderer's passes
// clear and test it. Leaves framebuffer 0 bound.
GlTarget::GlTarget(int width, int height) : width_(width), height_(height) {
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("GL: cannot make an offscreen target of {} x {}", width, height);
    glDeleteFramebuffers(1, &fbo_);
    // 0 marks a target that could not be made. The renderbuffers stay until the destructor, which
    // frees them in either case.
    fbo_ = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GlTarget::~GlTarget() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
}

}  // namespace platform::sdl
