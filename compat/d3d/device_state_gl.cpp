// Applying the device's shadow state to GL: viewport, Clear, depth, blending, culling, lights, stage 0, the draw.
#include <algorithm>
#include <cstring>
#include <vector>

#include "compat/d3d/device.h"
#include "compat/d3dx/d3dx9math.h"

namespace d3dcompat {

namespace {
// Raised only when Draw actually issues a GL draw; tests read and reset it through the two
// functions below.
uint64_t g_drawCalls = 0;
}  // namespace

uint64_t DrawCallCount() { return g_drawCalls; }
void ResetDrawCallCount() { g_drawCalls = 0; }

namespace {

// Float render states such as point sizes arrive as the float's bit pattern in a DWORD; memcpy
// reinterprets the bits without breaking aliasing rules.
float FloatBits(DWORD v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// Factors without a case here fall back to GL_ONE.
GLenum BlendFactor(DWORD b) {
    switch (b) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_ONE: return GL_ONE;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        default: return GL_ONE;
    }
}

GLenum BlendOp(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN: return GL_MIN;
        case D3DBLENDOP_MAX: return GL_MAX;
        // D3DBLENDOP_ADD and any value without a case map to GL_FUNC_ADD.
        default: return GL_FUNC_ADD;
    }
}

GLenum CompareFunc(DWORD f) {
    switch (f) {
        case D3DCMP_NEVER: return GL_NEVER;
        case D3DCMP_LESS: return GL_LESS;
        case D3DCMP_EQUAL: return GL_EQUAL;
        case D3DCMP_LESSEQUAL: return GL_LEQUAL;
        case D3DCMP_GREATER: return GL_GREATER;
        case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
        // D3DCMP_ALWAYS and any value without a case map to GL_ALWAYS.
        default: return GL_ALWAYS;
    }
}

GLint AddressMode(DWORD a) {
    switch (a) {
        case D3DTADDRESS_MIRROR:
        // MIRRORONCE maps to the same repeating mirror as MIRROR; WRAP and any value without a
        // case map to GL_REPEAT.
        case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
    }
}

GLenum GLPrimitive(D3DPRIMITIVETYPE type) {
    switch (type) {
        case D3DPT_POINTLIST: return GL_POINTS;
        case D3DPT_LINELIST: return GL_LINES;
        case D3DPT_LINESTRIP: return GL_LINE_STRIP;
        case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
        case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        // D3DPT_TRIANGLEFAN lands here; Draw rejects types outside the valid range before calling.
        default: return GL_TRIANGLE_FAN;
    }
}

void ColorValue(const D3DCOLORVALUE& c, float out[4]) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// D3DCOLOR is 0xAARRGGBB: 0x80FF0000 gives r = 1, g = 0, b = 0, a = 128/255 ≈ 0.502.
void ColorBytes(DWORD argb, float out[4]) {
    out[0] = (float)((argb >> 16) & 0xff) / 255.0f;
    out[1] = (float)((argb >> 8) & 0xff) / 255.0f;
    out[2] = (float)(argb & 0xff) / 255.0f;
    out[3] = (float)((argb >> 24) & 0xff) / 255.0f;
}

// Row-vector order: a applies first, so Multiply(world_, view_) moves a vertex by world, then
// view.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DXMATRIX out;
    D3DXMATRIX xa(a), xb(b);
    D3DXMatrixMultiply(&out, &xa, &xb);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- viewport and clearing

void Device::ApplyViewport() {
    // D3D measures Y down from the top, GL up from the bottom: Y = 100, Height = 200 gives a GL y
    // of kBackBufferHeight - 300.
    GLint y = kBackBufferHeight - (GLint)viewport_.Y - (GLint)viewport_.Height;
    glViewport((GLint)viewport_.X, y, (GLsizei)viewport_.Width, (GLsizei)viewport_.Height);
    // The scissor matches the viewport so draws never spill outside it.
    glScissor((GLint)viewport_.X, y, (GLsizei)viewport_.Width, (GLsizei)viewport_.Height);
    glDepthRange(viewport_.MinZ, viewport_.MaxZ);
}

// The stencil value is ignored, since a stencil clear is rejected below.
HRESULT Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD) {
    GLbitfield mask = 0;
    if (Flags & D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
    if (Flags & D3DCLEAR_ZBUFFER) mask |= GL_DEPTH_BUFFER_BIT;
    // Bad flags and a null rectangle array are rejected before anything is cleared.
    if (Flags & ~(DWORD)(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_INVALIDCALL;
    if (Flags & D3DCLEAR_STENCIL) return D3DERR_INVALIDCALL;  // the depth buffer has no stencil
    if (Count > 0 && !pRects) return D3DERR_INVALIDCALL;
    // Nothing to clear, or no window, still reports success.
    if (!mask || !MakeCurrent()) return D3D_OK;
    float c[4];
    ColorBytes(Color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepth(Z);
    // glClear obeys the write masks, which ApplyState may have turned off; they stay on afterwards
    // until the next ApplyState sets them again.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // Only the viewport is cleared (and within it only the rectangles given).
    LONG vx1 = (LONG)viewport_.X, vy1 = (LONG)viewport_.Y;
    LONG vx2 = vx1 + (LONG)viewport_.Width, vy2 = vy1 + (LONG)viewport_.Height;
    // Clips in D3D's top-down coordinates, then flips for GL. Viewport 0,0 to 640,480 and
    // rectangle 600,400 to 700,500 clip to 600,400 to 640,480, giving scissor y =
    // kBackBufferHeight - 480 and size 40 x 80.
    auto clearRect = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
        x1 = std::max(x1, vx1);
        y1 = std::max(y1, vy1);
        x2 = std::min(x2, vx2);
        y2 = std::min(y2, vy2);
        if (x2 <= x1 || y2 <= y1) return;
        glScissor(x1, kBackBufferHeight - y2, x2 - x1, y2 - y1);
        glClear(mask);
    };
    if (Count == 0) {
        clearRect(vx1, vy1, vx2, vy2);
    } else {
        for (DWORD i = 0; i < Count; i++) clearRect(pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2);
    }
    // Puts the scissor back on the viewport after the per-rectangle scissors.
    ApplyViewport();
    return D3D_OK;
}

// ---------------------------------------------------------------- applying the shadow state

void Device::ApplyLighting(const FvfLayout& layout) {
    // Unlit: colour comes straight from the vertex colour, or white when the vertex has none.
    if (!rs_[D3DRS_LIGHTING]) {
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        return;
    }
    glEnable(GL_LIGHTING);
    float c[4];
    ColorBytes(rs_[D3DRS_AMBIENT], c);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
    // With specular disabled, material and lights get zero specular, so no highlights appear.
    const bool specular = rs_[D3DRS_SPECULARENABLE] != 0;
    const float zero[4] = {0, 0, 0, 0};

    // Material; with a vertex colour and COLORVERTEX the colour replaces the chosen material parts.
    ColorValue(material_.Diffuse, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
    ColorValue(material_.Ambient, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    ColorValue(material_.Emissive, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
    ColorValue(material_.Specular, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? c : zero);
    // GL accepts shininess only from 0 to 128.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(std::max(material_.Power, 0.0f), 128.0f));
    // Only a colour source of D3DMCS_COLOR1 is followed; any other source keeps the material
    // value.
    const bool vertexColor = layout.diffuse >= 0 && rs_[D3DRS_COLORVERTEX];
    const bool diffuseFromColor = vertexColor && rs_[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool ambientFromColor = vertexColor && rs_[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    if (diffuseFromColor || ambientFromColor) {
        // Picks the GL colour-material target covering exactly the parts that follow the vertex
        // colour.
        glColorMaterial(GL_FRONT_AND_BACK, diffuseFromColor && ambientFromColor ? GL_AMBIENT_AND_DIFFUSE
                                           : diffuseFromColor                   ? GL_DIFFUSE
                                                                                : GL_AMBIENT);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }

    // Light positions and directions are world space: specify them under the view matrix alone.
    glMatrixMode(GL_MODELVIEW);
    // GL transforms a light's position by the modelview current at glLightfv, so view is loaded
    // here; ApplyState loads world times view afterwards, and that order must hold.
    glLoadMatrixf(&view_._11);
    // All kMaxLights lights are set or disabled on every lit draw.
    for (int i = 0; i < kMaxLights; i++) {
        GLenum id = GL_LIGHT0 + i;
        if (!lightEnabled_[i]) {
            glDisable(id);
            continue;
        }
        const D3DLIGHT9& l = lights_[i];
        glEnable(id);
        ColorValue(l.Diffuse, c);
        glLightfv(id, GL_DIFFUSE, c);
        ColorValue(l.Ambient, c);
        glLightfv(id, GL_AMBIENT, c);
        ColorValue(l.Specular, c);
        glLightfv(id, GL_SPECULAR, specular ? c : zero);
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            // Direction is where the light travels; GL wants the direction towards the light.
            const float pos[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
            glLightfv(id, GL_POSITION, pos);
            // A cutoff of 180 makes the light non-spot; directional lights have no attenuation, so
            // the values a point light may have left are reset.
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
        } else {
            const float pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
            glLightfv(id, GL_POSITION, pos);
            glLightf(id, GL_CONSTANT_ATTENUATION, l.Attenuation0);
            glLightf(id, GL_LINEAR_ATTENUATION, l.Attenuation1);
            glLightf(id, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
            if (l.Type == D3DLIGHT_SPOT) {
                const float dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
                glLightfv(id, GL_SPOT_DIRECTION, dir);
                // Phi is the full outer cone in radians, GL's cutoff a half angle in degrees
                // capped at 90: Phi = 1.0 gives about 28.6°. Falloff, clamped to 0..128, becomes
                // the spot exponent.
                glLightf(id, GL_SPOT_CUTOFF, std::min(l.Phi * 0.5f * 57.29578f, 90.0f));
                glLightf(id, GL_SPOT_EXPONENT, std::min(std::max(l.Falloff, 0.0f), 128.0f));
            } else {
                // Point lights are not spots.
                glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            }
        }
    }
}

static GLint CombineSource(DWORD arg) {
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_TEXTURE: return GL_TEXTURE;
        // GL_CONSTANT reads GL_TEXTURE_ENV_COLOR, which ApplyTextureStage sets from
        // D3DRS_TEXTUREFACTOR.
        case D3DTA_TFACTOR: return GL_CONSTANT;
        default: return GL_PRIMARY_COLOR;  // diffuse, and "current", which at stage 0 is the diffuse colour
    }
}

static GLint CombineOperand(DWORD arg, bool alpha) {
    bool complement = (arg & D3DTA_COMPLEMENT) != 0;
    // The alpha channel always reads source alpha; ALPHAREPLICATE makes a colour argument read
    // alpha too, and COMPLEMENT turns either into one-minus.
    if (alpha || (arg & D3DTA_ALPHAREPLICATE)) return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// Sets one channel (colour or alpha) of the GL combiner from a stage-0 operation.
static void SetCombiner(bool alpha, DWORD op, DWORD arg1, DWORD arg2) {
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum src[3] = {alpha ? (GLenum)GL_SRC0_ALPHA : (GLenum)GL_SRC0_RGB,
                           alpha ? (GLenum)GL_SRC1_ALPHA : (GLenum)GL_SRC1_RGB,
                           alpha ? (GLenum)GL_SRC2_ALPHA : (GLenum)GL_SRC2_RGB};
    const GLenum operand[3] = {alpha ? (GLenum)GL_OPERAND0_ALPHA : (GLenum)GL_OPERAND0_RGB,
                               alpha ? (GLenum)GL_OPERAND1_ALPHA : (GLenum)GL_OPERAND1_RGB,
                               alpha ? (GLenum)GL_OPERAND2_ALPHA : (GLenum)GL_OPERAND2_RGB};
    const GLenum scale = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
    GLint mode = GL_MODULATE;
    float factor = 1.0f;
    // The third argument matters only for the interpolate modes; it defaults to diffuse.
    DWORD a0 = arg1, a1 = arg2, a2 = D3DTA_DIFFUSE;
    bool blendAlpha = false;
    switch (op) {
        // A disabled channel passes the diffuse value through.
        case D3DTOP_DISABLE: mode = GL_REPLACE; a0 = D3DTA_DIFFUSE; break;
        case D3DTOP_SELECTARG1: mode = GL_REPLACE; break;
        case D3DTOP_SELECTARG2: mode = GL_REPLACE; a0 = arg2; break;
        case D3DTOP_MODULATE2X: factor = 2.0f; break;
        case D3DTOP_MODULATE4X: factor = 4.0f; break;
        case D3DTOP_ADD:
        // ADDSMOOTH maps to plain GL_ADD.
        case D3DTOP_ADDSMOOTH: mode = GL_ADD; break;
        case D3DTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
        // Adds with a -0.5 bias, then doubles through the scale.
        case D3DTOP_ADDSIGNED2X: mode = GL_ADD_SIGNED; factor = 2.0f; break;
        case D3DTOP_SUBTRACT: mode = GL_SUBTRACT; break;
        // GL_INTERPOLATE gives arg0·w + arg1·(1 - w) with w the alpha of a2, matching D3D's
        // blends: w = 0.25 gives 0.25·arg1 + 0.75·arg2.
        case D3DTOP_BLENDDIFFUSEALPHA: mode = GL_INTERPOLATE; a2 = D3DTA_DIFFUSE; blendAlpha = true; break;
        case D3DTOP_BLENDTEXTUREALPHA: mode = GL_INTERPOLATE; a2 = D3DTA_TEXTURE; blendAlpha = true; break;
        case D3DTOP_BLENDFACTORALPHA: mode = GL_INTERPOLATE; a2 = D3DTA_TFACTOR; blendAlpha = true; break;
        default: break;  // modulate
    }
    glTexEnvi(GL_TEXTURE_ENV, combine, mode);
    glTexEnvi(GL_TEXTURE_ENV, src[0], CombineSource(a0));
    glTexEnvi(GL_TEXTURE_ENV, operand[0], CombineOperand(a0, alpha));
    glTexEnvi(GL_TEXTURE_ENV, src[1], CombineSource(a1));
    glTexEnvi(GL_TEXTURE_ENV, operand[1], CombineOperand(a1, alpha));
    glTexEnvi(GL_TEXTURE_ENV, src[2], CombineSource(a2));
    // The blend modes weight by alpha even in the colour channel, so their third operand is always
    // source alpha.
    glTexEnvi(GL_TEXTURE_ENV, operand[2], blendAlpha ? GL_SRC_ALPHA : CombineOperand(a2, alpha));
    // Scale is 1, 2 or 4, the only values GL allows.
    glTexEnvf(GL_TEXTURE_ENV, scale, factor);
}

void Device::ApplyTextureStage() {
    // Whatever is bound at stage 0 is treated as this layer's Texture class.
    auto* tex = static_cast<Texture*>(static_cast<IDirect3DTexture9*>(textures_[0]));
    // COLOROP disabled also turns texturing off.
    if (!tex || tss_[0][D3DTSS_COLOROP] == D3DTOP_DISABLE) {
        // No texture: the diffuse (or lit) colour alone, whatever the stage asks of the texture.
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex->glName());
    // Sampler state belongs to the stage in D3D and to the texture object in GL: apply it at bind time.
    const DWORD* s = samp_[0];
    Texture::Sampler want;
    want.wrapS = AddressMode(s[D3DSAMP_ADDRESSU]);
    want.wrapT = AddressMode(s[D3DSAMP_ADDRESSV]);
    want.magFilter = s[D3DSAMP_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR;
    // Minification is linear unless POINT or NONE is asked for.
    bool linear = s[D3DSAMP_MINFILTER] != D3DTEXF_POINT && s[D3DSAMP_MINFILTER] != D3DTEXF_NONE;
    // The mip filter applies only to textures with more than one level. Example: MINFILTER LINEAR
    // and MIPFILTER POINT on a 5-level texture give GL_LINEAR_MIPMAP_NEAREST.
    switch (tex->GetLevelCount() > 1 ? s[D3DSAMP_MIPFILTER] : (DWORD)D3DTEXF_NONE) {
        case D3DTEXF_POINT: want.minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
        case D3DTEXF_LINEAR:
        case D3DTEXF_ANISOTROPIC: want.minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
        default: want.minFilter = linear ? GL_LINEAR : GL_NEAREST; break;
    }
    want.border = s[D3DSAMP_BORDERCOLOR];
    // applied holds what was last set on this GL texture object, so only changed parameters are
    // issued; a wrapS of -1 there also forces the border colour to be written.
    Texture::Sampler& have = tex->applied;
    if (have.wrapS != want.wrapS) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, want.wrapS);
    if (have.wrapT != want.wrapT) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, want.wrapT);
    if (have.magFilter != want.magFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, want.magFilter);
    if (have.minFilter != want.minFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, want.minFilter);
    if (have.border != want.border || have.wrapS == -1) {
        float c[4];
        ColorBytes(want.border, c);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, c);
    }
    have = want;

    // Stage 0 always goes through the combiner, so every COLOROP and ALPHAOP is expressed as a
    // combine mode.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    float f[4];
    ColorBytes(rs_[D3DRS_TEXTUREFACTOR], f);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, f);
    SetCombiner(false, tss_[0][D3DTSS_COLOROP], tss_[0][D3DTSS_COLORARG1], tss_[0][D3DTSS_COLORARG2]);
    SetCombiner(true, tss_[0][D3DTSS_ALPHAOP], tss_[0][D3DTSS_ALPHAARG1], tss_[0][D3DTSS_ALPHAARG2]);
}

// Pushes the whole shadow on every draw, with no dirty tracking. The order is viewport, depth,
// blending, rasterising, lighting, transforms, texture, points; lighting must come before the
// modelview load.
bool Device::ApplyState(const FvfLayout& layout, bool points) {
    if (!MakeCurrent()) return false;
    ApplyViewport();

    // Depth.
    if (rs_[D3DRS_ZENABLE]) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunc(rs_[D3DRS_ZFUNC]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // Depth writes follow ZWRITEENABLE even when the depth test is off.
    glDepthMask(rs_[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);

    // Blending and alpha test.
    if (rs_[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(rs_[D3DRS_SRCBLEND]), BlendFactor(rs_[D3DRS_DESTBLEND]));
        gl.BlendEquation(BlendOp(rs_[D3DRS_BLENDOP]));
    } else {
        glDisable(GL_BLEND);
    }
    if (rs_[D3DRS_ALPHATESTENABLE]) {
        glEnable(GL_ALPHA_TEST);
        // Only ALPHAREF's low byte counts, scaled to 0..1: 0x80 gives 0.502.
        glAlphaFunc(CompareFunc(rs_[D3DRS_ALPHAFUNC]), (float)(rs_[D3DRS_ALPHAREF] & 0xff) / 255.0f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    DWORD cw = rs_[D3DRS_COLORWRITEENABLE];
    // COLORWRITEENABLE bits 1, 2, 4 and 8 are red, green, blue and alpha.
    glColorMask((cw & 1) != 0, (cw & 2) != 0, (cw & 4) != 0, (cw & 8) != 0);
    if (rs_[D3DRS_DITHERENABLE]) glEnable(GL_DITHER);
    else glDisable(GL_DITHER);

    // Culling by winding as seen on screen: D3DCULL_CCW removes counter-clockwise triangles.
    switch (rs_[D3DRS_CULLMODE]) {
        case D3DCULL_CW:
            glEnable(GL_CULL_FACE);
            // Both modes cull GL's back faces and differ only in which winding GL calls front;
            // NONE and any other value turn culling off.
            glFrontFace(GL_CCW);
            glCullFace(GL_BACK);
            break;
        case D3DCULL_CCW:
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
            glCullFace(GL_BACK);
            break;
        default: glDisable(GL_CULL_FACE); break;
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs_[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                     : rs_[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                                : GL_FILL);
    glShadeModel(rs_[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    // Normalizing is enabled only when the vertices carry normals.
    if (rs_[D3DRS_NORMALIZENORMALS] && layout.normal >= 0) glEnable(GL_NORMALIZE);
    else glDisable(GL_NORMALIZE);

    ApplyLighting(layout);

    // Transforms: D3D row-vector matrices are exactly GL's column-major arrays. Projection depth is remapped
    // from D3D's 0..w to GL's -w..w.
    glMatrixMode(GL_PROJECTION);
    // Row vector times remap gives z' = 2z - w: z = 0 becomes -w, z = w becomes w, so D3D's near
    // and far planes land on GL's.
    D3DMATRIX remap = kIdentity;
    remap._33 = 2.0f;
    remap._43 = -1.0f;
    D3DMATRIX proj = Multiply(proj_, remap);
    glLoadMatrixf(&proj._11);
    glMatrixMode(GL_MODELVIEW);
    // World first, then view; this replaces the view-only matrix ApplyLighting left.
    D3DMATRIX modelView = Multiply(world_, view_);
    glLoadMatrixf(&modelView._11);

    ApplyTextureStage();

    // Points: size in pixels from the float bit pattern; scaled sizes are multiplied by the viewport height.
    if (points) {
        // With scaling on, GL's size·sqrt(1/(A + B·d + C·d²)) times the viewport height matches
        // D3D's scaled point size.
        float size = FloatBits(rs_[D3DRS_POINTSIZE]);
        float minSize = FloatBits(rs_[D3DRS_POINTSIZE_MIN]);
        float maxSize = FloatBits(rs_[D3DRS_POINTSIZE_MAX]);
        float atten[3] = {1.0f, 0.0f, 0.0f};
        if (rs_[D3DRS_POINTSCALEENABLE]) {
            size *= (float)viewport_.Height;
            atten[0] = FloatBits(rs_[D3DRS_POINTSCALE_A]);
            atten[1] = FloatBits(rs_[D3DRS_POINTSCALE_B]);
            atten[2] = FloatBits(rs_[D3DRS_POINTSCALE_C]);
        }
        GLfloat range[2] = {1.0f, 64.0f};
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
        // Min and max are held inside the sizes the GL implementation supports.
        maxSize = std::min(maxSize, range[1]);
        minSize = std::max(minSize, range[0]);
        // A zero, negative or NaN size falls back to the minimum: NaN fails the > test too.
        if (!(size > 0.0f)) size = minSize;
        glPointSize(std::min(std::max(size, minSize), maxSize));
        gl.PointParameterf(GL_POINT_SIZE_MIN, minSize);
        gl.PointParameterf(GL_POINT_SIZE_MAX, maxSize);
        gl.PointParameterfv(GL_POINT_DISTANCE_ATTENUATION, atten);
        if (rs_[D3DRS_POINTSPRITEENABLE]) {
            glEnable(GL_POINT_SPRITE);
            // Sprites get texture coordinates spread across the point.
            glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
        } else {
            glDisable(GL_POINT_SPRITE);
            glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_FALSE);
        }
    } else {
        // Non-point draws never keep sprites on.
        glDisable(GL_POINT_SPRITE);
    }
    return true;
}

// ---------------------------------------------------------------- drawing

HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitives, const uint8_t* vertices, UINT stride, UINT vertexSpan,
                     const void* indices, GLenum indexType) {
    // Invalid types and a null vertex pointer are rejected.
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || !vertices) return D3DERR_INVALIDCALL;
    // Nothing here draws pre-transformed positions.
    FvfLayout layout = FvfLayoutOf(fvf_);
    // Pre-transformed positions are rejected, and so is a stride shorter than the FVF's vertex.
    if (!layout.Untransformed() || stride < layout.stride) return D3DERR_INVALIDCALL;
    UINT count = VertexCount(type, primitives);
    // Zero primitives draw nothing and still succeed.
    if (count == 0) return D3D_OK;

    // No window: the draw is skipped but reported as done.
    if (!ApplyState(layout, type == D3DPT_POINTLIST)) return D3D_OK;
    // Positions are always three floats at the start of each vertex.
    glVertexPointer(3, GL_FLOAT, (GLsizei)stride, vertices);
    if (layout.normal >= 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, (GLsizei)stride, vertices + layout.normal);
    } else {
        // D3D lights a vertex without a normal as if its normal were zero: ambient and emissive only.
        glDisableClientState(GL_NORMAL_ARRAY);
        glNormal3f(0.0f, 0.0f, 0.0f);
    }
    if (layout.diffuse >= 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        if (bgraColors_) {
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, (GLsizei)stride, vertices + layout.diffuse);
        } else {
            // D3DCOLOR is B, G, R, A in memory: swizzle to R, G, B, A.
            swizzled_.resize((size_t)vertexSpan * 4);
            for (UINT i = 0; i < vertexSpan; i++) {
                const uint8_t* c = vertices + (size_t)i * stride + layout.diffuse;
                uint8_t* o = &swizzled_[(size_t)i * 4];
                o[0] = c[2];
                o[1] = c[1];
                o[2] = c[0];
                o[3] = c[3];
            }
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, swizzled_.data());
        }
    } else {
        // Without a vertex colour D3D uses opaque white.
        glDisableClientState(GL_COLOR_ARRAY);
        // Current colour replaces the disabled array, so every vertex gets it.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (layout.tex[0] >= 0) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Only coordinate set 0 is passed, with as many floats as the FVF declares for it.
        glTexCoordPointer((GLint)layout.texSize[0], GL_FLOAT, (GLsizei)stride, vertices + layout.tex[0]);
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoord2f(0.0f, 0.0f);
    }
    // count comes from VertexCount; indexType comes from the caller, and Draw does not check it.
    if (indices) glDrawElements(GLPrimitive(type), (GLsizei)count, indexType, indices);
    else glDrawArrays(GLPrimitive(type), 0, (GLsizei)count);
    // Counted only after a GL draw call was made.
    g_drawCalls++;
    return D3D_OK;
}

}  // namespace d3dcompat
