// A program for the font tests to start after an install: a process that starts afresh loads
// the fonts the system's font list names, so the face it gets for a name shows whether an
// installed font is usable by other programs.
//
//   font_face.exe <face name> <result file>
//
// It selects the font CreateFontA makes for the face name into a screen device context and
// writes the face GetTextFaceA reports, alone, into the result file. Exit code 0, or 2 when it
// could not write the file.
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HDC screen = GetDC(nullptr);
  HFONT font =
      CreateFontA(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, argv[1]);
  HGDIOBJ previous = SelectObject(screen, font);
  char face[LF_FACESIZE] = "";
  GetTextFaceA(screen, LF_FACESIZE, face);
  SelectObject(screen, previous);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  FILE* result = fopen(argv[2], "wb");
  if (!result) return 2;
  fputs(face, result);
  return fclose(result) == 0 ? 0 : 2;
}
