#pragma once
// Engine images: pixels and the picture files the engine reads and writes. It owns
//  - pixel formats (PixelFormat.h), the pixel converter between them with its dithering and its
//    compressed sources (PixelConverter.h, DitherMatrix.h), packed-colour arithmetic (PackedColor.h);
//  - the decoded image record (Image.h) and the engine's in-memory bitmap (Bitmap.h);
//  - image streams, format detection and the codecs behind CBitmapIO (BitmapIO.h): PNG (libpng),
//    JPEG (libjpeg), JPEG 2000 (OpenJPEG), QIMG, TGA, PSD, DDS with its DXT blocks (libsquish for
//    compression), PVR with PVRTC decoding and its compressor.
// It depends on the engine core (files, strings, exceptions, log, byte order) and the codec
// libraries; not on graphics. The graphics interface uploads its bitmaps as textures, the AnimSDK
// document (animsdk/) packs them into sprite libraries. This header declares nothing: include the
// header of what you use.
// Used by animsdk, engine/graphics and its software driver, particles, engine/particles,
// engine/sprites, engine/app, game/ and tools/. Start reading at Bitmap.h, then BitmapIO.h.
