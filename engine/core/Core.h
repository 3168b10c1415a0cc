#pragma once
// Engine core: the layer every other part of the engine and the game builds on. It owns
//  - text: the copy-on-write strings CString and CWideString with their block pools, text scanning;
//  - counted objects and their holders (Referenced.h), exceptions (Exception.h), the process-wide
//    log with its sections (Log.h), named object managers with delayed loading (ObjectManager.h);
//  - files: the abstract file, stdio and memory files, the file manager that finds names in folders
//    and pak archives, the pak reader and writer, archive serialisation, little-endian byte order;
//  - XML documents (over expat), the configuration file and the player profiles;
//  - threads and mutexes, random numbers, the engine's key codes and the virtual-key map;
//  - values and geometry: colours, fractions, rectangles, points, matrices, quaternions, quad bounds,
//    splines, gradient noise, polygon tessellation (over GLU), triangle lists and mesh refinement.
// It depends on the platform's kernel half (platform/kernel: files, modules, threads, system
// information, the run-time) and on expat and GLU, and on nothing else of the engine. This header
// declares nothing: include the header of what you use.
// Used by every other folder of the engine and the game, and by tools/. Start reading at String.h,
// FileManager.h and Log.h.
