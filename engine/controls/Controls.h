#pragma once
// The GUI toolkit (engine/controls): the controls of every menu and dialog. It holds
//  - the control tree and its events (BaseControl.h, ControlEvent.h), keyboard navigation, the
//    draw context and the classic painter (ControlsDrawContext.h, ControlsDrawing.h);
//  - the controls manager (ControlsManager.h) with its per-frame input step (ControlsInput.cpp),
//    control timers and the caret, the desktop and the screen fade;
//  - the controls: statics, buttons, dialogs, edit boxes, lists, sliders and progress bars, combo
//    boxes and menus; controls built from place objects take their rectangles and style keywords
//    from them and draw their pictures from their sprites;
//  - the locale (LocaleManager.h), the reflection of the control classes (ControlsReflection.h) and
//    the builder that makes controls and whole dialogs from place layers by class name
//    (ControlsBuilder.h).
// It reads input and the clipboard through an interface of its own (InputSource.h) that the
// application implements. Uses the engine core, reflection, graphics, sprites, placefile and
// placesdk. Used by engine/app, game/ and tools/. Start reading at ControlsManager.h, then
// BaseControl.h. This header declares nothing: include the header of what you use.
