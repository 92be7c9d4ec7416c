#pragma once

namespace vesk::toolkit {

// Xlib ends the program on any failure nobody handles. One of them is not
// ours to prevent: a program that asked for the clipboard and closed its
// window before the answer makes the answer fail (BadWindow). Those are let
// pass; every other failure still goes to the handler there was before.
// Called once the window system has started.
void OutliveGoneClipboardReaders();

}  // namespace vesk::toolkit
