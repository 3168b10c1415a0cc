#pragma once
// Engine sprites (engine/sprites): what the game draws pictures and text with. It holds sprite
// files (".spr", SprFile.h) with their manager (SprFileManager.h), the texture manager
// (TextureManager.h), drawable sprites and their pools (Sprite.h, SpritePool.h, AnimSprite.h),
// fonts (Font.h) and the text renderer (TextRenderer.h), and the sprite libraries of place and
// map documents (SprSDKSpriteLib.h). The graphics object owns the managers through factory slots
// that this library fills.
// Uses the engine core, images, graphics, animsdk and placesdk. Used by engine/mapfile,
// engine/particles, engine/placefile, engine/controls, engine/app, game/ and tools/. Start
// reading at SprFile.h. This header declares nothing: include the header of what you use.
