// Writes the program icon as a PNG file for the desktop menu:
//   morvane_icon_tool OUT.png
#include <QImage>
#include <cstdio>

#include "ui/Artwork.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: morvane_icon_tool OUT.png\n");
    return 64;
  }
  if (!morvane::ui::ProgramIcon().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
