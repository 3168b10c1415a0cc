#pragma once
// The game field (game/field): the match-three level being played and everything that moves on
// it. It holds
//  - the level's record (GameState.h): two layers of 128 x 128 cells, the object lists, the tool and
//    hint slots, the room puzzle's tile grid and the border-corner table;
//  - the field objects (FieldItem.h, FieldStaticItem.h, FieldObjects.h): items, static items,
//    collected tools, bonuses and relic pieces, stones, falling columns, flying scores, walkers;
//  - the rules, one file a step: cell access, geometry and hit tests (GameStateCells.cpp); runs,
//    matches and their score, the move hint and the conversions (GameStateMatch.cpp,
//    GameStateSearch.cpp, GameStateMoves.cpp); selection and swap (GameStateSwap.cpp); falls and
//    refills (GameStateFall.cpp); obstacles, tools and bonuses (GameStateObstacles.cpp,
//    GameStateTools.cpp, GameStateSlots.cpp, Collected*.cpp, Stone.cpp); the walker and her way
//    (Walker.cpp, GameStateWalkerPath.cpp, GameStateView.cpp); relic pieces; the room wall puzzle
//    (GameStateRoom*.cpp); tips and the hint dialogs (GameStateHints.cpp);
//  - the level build from the level map (LevelBuild.cpp, GameStateStart.cpp, FieldCorners.cpp),
//    the play tick (CGameState::Update, GameStateUpdate.cpp), the level's clear and retry
//    (GameStateLevel.cpp) and the drawing of the field, the room and the heads-up display
//    (GameStateDraw.cpp, GameStateHud.cpp, FieldDrawing.h);
//  - the level packs of "xml/levels.xml" (LevelDesc.h), the game settings (GameSettings.h) and the
//    player profile with its masked counters (PlayerProfile.h);
//  - the field's view of the application and the play screen (GameApplicationBase.h,
//    PartGameBase.h) and the dialogs it opens (FieldDialogs.h): interfaces that game/screens
//    implements, so the field never includes a screen.
// Uses the engine (app, controls, core, graphics, sprites, mapfile, placefile, particles, sound,
// scene, reflection), placesdk and animsdk. Used by game/screens (the play screen owns one
// CGameState) and by tools/ (the content checker and the recording run).
// Start reading at GameState.h, then GameStateUpdate.cpp for one tick in order. This header
// declares nothing: include the header of what you use.
