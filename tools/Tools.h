#pragma once
// The project's tools (tools/): the writers of the data formats the engine only reads, the game's
// data generator and content checker, and the scripts around the build.
//  - Builders, each a class with a command beside it: pakbuild (over engine/core/PakWriter.h),
//    sprbuild (SprLibraryBuilder.h), mapbuild (MapBuilder.h), levelbuild (LevelBuilder.h), placebuild
//    (PlaceBuilder.h), fontbuild (FontBuilder.h), localebuild (LocaleBuilder.h), gamedatabuild
//    (GameDataBuilder.h), soundbankbuild (SoundBankBuilder.h, with SampleWriter.h), cfgtool
//    (ConfigText.h), the Zelt effect writer (ZeltWriter.h). Their text sources share
//    BuilderText.h.
//  - The sample data set: datagen (DataGenerator.h) draws every picture, lays out the sprite
//    libraries' sheets (SheetLayout.h) and drives the builders over data/game; contentcheck (ContentChecker.h, ContentNames.cpp) lists what the game asks for
//    that a set lacks.
//  - Scripts: setup.sh (the Debian packages), bench.sh (the benchmarks of bench/), fuzz.sh (the
//    fuzz targets of tests/fuzz), includegraph.sh (which folder includes which), and the builders'
//    command tests (*_test.sh).
// Uses the engine core, images, reflection, scene, sprites, controls, animsdk, placesdk and its
// subfolders, particles and the game's field and screens (to write and check what they read).
// Nothing includes tools/ but tests/tools. Start reading at DataGenerator.h. This header declares
// nothing: include the header of what you use.
