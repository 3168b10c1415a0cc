#pragma once
// The D3DX 8 utility calls the Direct3D 8 driver uses: texture creation with the mip-level rule
// of D3DX, the box-filtered mipmap chain, and two projection-matrix formulas.

#include "platform/d3d8/D3D8.h"

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_BOX = 5;

typedef D3DMATRIX D3DXMATRIX;

// CreateTexture of the device with `levels` 0 or D3DX_DEFAULT meaning the whole chain down to
// 1 x 1. D3DERR_INVALIDCALL without a device or an output, or for an empty size.
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);
// Fills every level below `sourceLevel` from the one above it: each texel the average of the 2 x 2
// (at a side of 1: 2 x 1 or 1 x 2) texels it covers, channel by channel, rounded to nearest.
// D3DX_FILTER_BOX (or D3DX_DEFAULT) only; 16- and 32-bit uncompressed formats of lockable
// textures. `palette` must be NULL. D3DERR_INVALIDCALL otherwise.
HRESULT D3DXFilterTexture(IDirect3DTexture8* texture, const void* palette, UINT sourceLevel, DWORD filter);
// Orthographic, left-handed: rows (2/w, 0, 0, 0), (0, 2/h, 0, 0), (0, 0, 1/(zf-zn), 0),
// (0, 0, zn/(zn-zf), 1).
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf);
// Perspective, left-handed, off centre: rows (2zn/(r-l), 0, 0, 0), (0, 2zn/(t-b), 0, 0),
// ((l+r)/(l-r), (t+b)/(b-t), zf/(zf-zn), 1), (0, 0, zn zf/(zn-zf), 0).
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf);
