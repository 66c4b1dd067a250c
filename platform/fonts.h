// Font resources of the running system and the broadcast that tells windows they changed.
#pragma once

namespace fonts {

// AddFontResourceA: the number of fonts the file added, 0 when it is no loadable font.
int Add(const char* file);
// RemoveFontResourceA: true when a font of that file was removed.
bool Remove(const char* file);
// SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0): sent, not posted, so it returns once every
// top-level window has handled it.
void BroadcastChange();

}  // namespace fonts
