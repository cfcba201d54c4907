// Player colouring on the graphics card: the GLSL test, the shader, and the
// OpenGL DrawColored with its tinted-mask fall-back.
#include <GL/gl.h>
#include <GL/glext.h>

#include <stdexcept>
#include <string>

#include "media/gameblitter.h"
#include "shell/config.h"

namespace zf {

namespace {

// The ARB shader entry points, which have to be looked up at run time. ShaderObjectsReady and
// CheckGLSL fill them with the GL context current; until then they are null and must not be
// called.
struct ShaderCalls {
    PFNGLCREATEPROGRAMOBJECTARBPROC CreateProgramObject = nullptr;
    PFNGLCREATESHADEROBJECTARBPROC CreateShaderObject = nullptr;
    PFNGLSHADERSOURCEARBPROC ShaderSource = nullptr;
    PFNGLCOMPILESHADERARBPROC CompileShader = nullptr;
    PFNGLGETOBJECTPARAMETERIVARBPROC GetObjectParameteriv = nullptr;
    PFNGLGETINFOLOGARBPROC GetInfoLog = nullptr;
    PFNGLATTACHOBJECTARBPROC AttachObject = nullptr;
    PFNGLLINKPROGRAMARBPROC LinkProgram = nullptr;
    PFNGLUSEPROGRAMOBJECTARBPROC UseProgramObject = nullptr;
    PFNGLGETUNIFORMLOCATIONARBPROC GetUniformLocation = nullptr;
    PFNGLUNIFORM1IARBPROC Uniform1i = nullptr;
    PFNGLUNIFORM1FARBPROC Uniform1f = nullptr;
    PFNGLDELETEOBJECTARBPROC DeleteObject = nullptr;
    PFNGLBINDATTRIBLOCATIONARBPROC BindAttribLocation = nullptr;
    PFNGLGETATTRIBLOCATIONARBPROC GetAttribLocation = nullptr;
    PFNGLGETACTIVEATTRIBARBPROC GetActiveAttrib = nullptr;
} gl;

template <typename F>
bool Fetch(F& f, const char* name) {
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return f != nullptr;
}

// Spaces around both the list and the name make the search match whole names, including the first
// and the last in the list.
bool Offered(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    const std::string all = std::string(" ") + list + " ";
    return all.find(std::string(" ") + name + " ") != std::string::npos;
}

// Stops at the first entry point missing, leaving those before it set. A single non-null pointer
// therefore does not prove that the rest are there; HasGLSL does.
bool ShaderObjectsReady() {
    return Offered("GL_ARB_shader_objects") && Fetch(gl.CreateProgramObject, "glCreateProgramObjectARB") &&
           Fetch(gl.CreateShaderObject, "glCreateShaderObjectARB") && Fetch(gl.ShaderSource, "glShaderSourceARB") &&
           Fetch(gl.CompileShader, "glCompileShaderARB") &&
           Fetch(gl.GetObjectParameteriv, "glGetObjectParameterivARB") && Fetch(gl.GetInfoLog, "glGetInfoLogARB") &&
           Fetch(gl.AttachObject, "glAttachObjectARB") && Fetch(gl.LinkProgram, "glLinkProgramARB") &&
           Fetch(gl.UseProgramObject, "glUseProgramObjectARB") &&
           Fetch(gl.GetUniformLocation, "glGetUniformLocationARB") && Fetch(gl.Uniform1i, "glUniform1iARB") &&
           Fetch(gl.Uniform1f, "glUniform1fARB") && Fetch(gl.DeleteObject, "glDeleteObjectARB");
}

// Uses the fixed-function matrices, so a quad lands where it would without the shader. The texture
// coordinate passes through in the unit Blit chose, texels or 0..1. The current GL colour is not
// handed on, which is why the sprite's alpha needs the uniform alp.
const char* const VertexSource =
    "varying vec2 texture_coordinate;\n"
    "void main() {\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "  texture_coordinate = vec2(gl_MultiTexCoord0);\n"
    "}\n";

// The two fragment sources differ only in the sampler and its lookup.
std::string FragmentSource(bool rectangle) {
    std::string s;
    // GLSL wants the extension directive ahead of the declarations, and without it sampler2DRect
    // is unknown.
    if (rectangle) s += "#extension GL_ARB_texture_rectangle : enable\n";
    s += rectangle ? "uniform sampler2DRect player_texture;\n" : "uniform sampler2D player_texture;\n";
    s +=
        "uniform int tc;\n"
        "uniform float alp;\n"
        "varying vec2 texture_coordinate;\n"
        "void main() {\n";
    s += rectangle ? "  vec4 c = texture2DRect(player_texture, texture_coordinate);\n"
                   : "  vec4 c = texture2D(player_texture, texture_coordinate);\n";
    // Colours run from 0 to 1 here, and 0.321 x 255 is 81.9, so red from 82 upwards can pass. Each
    // vec3 is built from the old values before it is assigned: tc 2 turns (200, 40, 30) into (30,
    // 40, 200). Index 0 or one above 5 leaves the colour alone but still applies alp.
    s +=
        "  if (c.a > 0.0) c.a = c.a * alp;\n"
        "  if (tc > 0 && tc <= 5 && c.r > 0.321 && c.g < c.r && c.b < c.r && c.a > 0.0) {\n"
        "    if (tc == 1) c.rgb = vec3(c.g, c.r, c.b);\n"
        "    else if (tc == 2) c.rgb = vec3(c.b, c.g, c.r);\n"
        "    else if (tc == 3) c.rgb = vec3(c.r, c.r, c.b);\n"
        "    else if (tc == 4) c.rgb = vec3(c.g, c.r, c.r);\n"
        "    else c.rgb = vec3(c.r, c.g, c.r);\n"
        "  }\n"
        "  gl_FragColor = c;\n"
        "}\n";
    return s;
}

// The status argument chooses the question, compiled or linked. A failure throws with the driver's
// log, cut to 4095 characters.
void CheckShaderStatus(GLhandleARB object, GLenum status) {
    GLint ok = 0;
    gl.GetObjectParameteriv(object, status, &ok);
    if (ok) return;
    char log[4096] = {0};
    GLsizei length = 0;
    gl.GetInfoLog(object, sizeof log - 1, &length, log);
    throw std::runtime_error(std::string("Shader object error: ") + std::string(log, size_t(length > 0 ? length : 0)));
}

}  // namespace

void CheckGLSL() {
    // Cleared first, so that each early return below leaves GLSL colouring off.
    HasGLSL = false;
    const bool blocked = GLNoGLSL();
    if (blocked || !ShaderObjectsReady()) {
        Log(1, "Extension GL_ARB_SHADER_OBJECTS not fund, disabling GLSL coloring");
        return;
    }
    if (!Offered("GL_ARB_shading_language_100")) {
        Log(1, "Extension GL_ARB_SHADING_LANGUAGE not fund, disabling GLSL coloring");
        return;
    }
    // A missing attribute entry point counts as the vertex shader extension missing.
    if (!Offered("GL_ARB_vertex_shader") || !Fetch(gl.BindAttribLocation, "glBindAttribLocationARB") ||
        !Fetch(gl.GetAttribLocation, "glGetAttribLocationARB") || !Fetch(gl.GetActiveAttrib, "glGetActiveAttribARB")) {
        Log(1, "Extension GL_ARB_VERTEX_SHADER not fund, disabling GLSL coloring");
        return;
    }
    if (!Offered("GL_ARB_fragment_shader")) {
        Log(1, "Extension GL_ARB_FRAGMENT_SHADER not fund, disabling GLSL coloring");
        return;
    }
    HasGLSL = true;
}

// Needs the entry points fetched by CheckGLSL and a current context. On failure the three objects
// are deleted and the exception goes on to StartGameBlitter, which then changes to the 2-D
// blitter.
void BuildPlayerShader() {
    if (!gl.CreateProgramObject) throw std::runtime_error("Shader object error: no shader objects");
    GLhandleARB program = gl.CreateProgramObject();
    GLhandleARB fragment = gl.CreateShaderObject(GL_FRAGMENT_SHADER_ARB);
    GLhandleARB vertex = gl.CreateShaderObject(GL_VERTEX_SHADER_ARB);
    // The sampler type has to match the target the sprites are uploaded to, so TextureTarget must
    // be settled by now.
    const std::string fragmentText = FragmentSource(TextureTarget == GLTextureRectangle);
    const char* vs = VertexSource;
    const char* fs = fragmentText.c_str();
    gl.ShaderSource(vertex, 1, &vs, nullptr);
    gl.ShaderSource(fragment, 1, &fs, nullptr);
    try {
        gl.CompileShader(vertex);
        CheckShaderStatus(vertex, GL_OBJECT_COMPILE_STATUS_ARB);
        gl.CompileShader(fragment);
        CheckShaderStatus(fragment, GL_OBJECT_COMPILE_STATUS_ARB);
        gl.AttachObject(program, vertex);
        gl.AttachObject(program, fragment);
        gl.LinkProgram(program);
        CheckShaderStatus(program, GL_OBJECT_LINK_STATUS_ARB);
    } catch (...) {
        gl.DeleteObject(vertex);
        gl.DeleteObject(fragment);
        gl.DeleteObject(program);
        throw;
    }
    // Set only after a successful link, because DrawColored takes a non-zero value as a usable
    // program.
    ShaderProgram = program;
}

// With GLSL one Blit through the shader recolours the sprite. Otherwise two are laid over each
// other: the sprite, whose reddish parts were cleared at load, and its mask in the player's tint.
// In both cases Blit does the clipping, so the two layers line up.
void TLMyBlitterGL::DrawColored(TLGraphic* src, TLGraphic* dst, const TLRect* srcRect, const TLRect* dstRect,
                                int32_t index) {
    auto* t = src ? static_cast<TLGLTexture*>(src->Data) : nullptr;
    if (!t || !dst) return;
    if (HasGLSL && ShaderProgram) {
        // Uniforms go to the program in use, so this has to come before they are set.
        gl.UseProgramObject(ShaderProgram);
        glBindTexture(TextureTarget, t->TexID);
        // The 0 is the texture unit, not a texture name; Blit binds the sprite on that unit.
        gl.Uniform1i(gl.GetUniformLocation(ShaderProgram, "player_texture"), 0);
        gl.Uniform1i(gl.GetUniformLocation(ShaderProgram, "tc"), index);
        gl.Uniform1f(gl.GetUniformLocation(ShaderProgram, "alp"), float(src->Alpha) / 255.0f);
        Blit(src, dst, srcRect, dstRect);
        // Returns to fixed-function drawing; otherwise later blits and fills would still run
        // through the player shader.
        gl.UseProgramObject(0);
        return;
    }
    // The sprite without its reddish parts, then their grey mask in the tint.
    Blit(src, dst, srcRect, dstRect);
    // A graphic without a mask is complete after the first blit and keeps its own colours.
    if (!t->Overlay) return;
    const TLColor tint = PlayerTint(index);
    // The mask is multiplied by this colour, so grey 128 under a tint of (0, 255, 0) comes out as
    // (0, 128, 0) and the shading survives.
    glColor4ub(tint.R, tint.G, tint.B, src->Alpha);
    // Blit takes the alpha from the graphic it draws, not from the current colour, so the mask
    // needs the sprite's value to fade along with it.
    SetAlpha(t->Overlay, src->Alpha);
    Blit(t->Overlay, dst, srcRect, dstRect);
    // Back to white, since the tint would otherwise colour whatever is blitted next.
    glColor4ub(255, 255, 255, 255);
}

}  // namespace zf
