#pragma once
// The game's screens (game/screens): the game application and every screen and dialog a player
// meets. It holds
//  - the game application (GameApplication.h): file names, the configuration record of
//    "Moravel.cfg" and the profiles (GameConfigFile.h), the first-frame set-up, the ticks and
//    drawing of the current screen with the game's cursor, the release order, and the readers of
//    "xml/game.xml" and "xml/levels.xml" (GameDataFiles.h);
//  - the screen base and the screen switcher (GamePart.h, GameApplicationScreens.cpp), the load
//    after the splash with its loading frames (LoadingScreen.cpp), the splash (PartSplash.h);
//  - the main menu (PartMainMenu.h, MainMenuDlgs.h), the story book with its pager (PartHistory.h,
//    HistoryPagerDlg.h) and the play screen (PartGame.h: PartGame.cpp sets up, PartGameUpdate.cpp
//    runs the level flow, PartGameDraw.cpp draws a frame back to front);
//  - the game's dialogs and controls: the fading dialog base (PuzzleDlg.h), message dialogs
//    (PuzzleMessageDlg.h), level dialogs (LevelDlgs.h), the hint dialog (GameHintDlg.cpp), the
//    game's button, edit, static, sliders and players list, and their registration with the
//    reflection registry as the game stage (GameReflection.h).
// Dialogs implement the field's dialog interfaces (game/field/FieldDialogs.h) and reach the
// application and its locale through their controls manager (CGameApplication::FromControl).
// Uses game/field and the whole engine. Used by game/ (the moravel executable) and tools/ (the
// recording run). Start reading at GameApplication.h, then PartGame.h. This header declares
// nothing: include the header of what you use.
