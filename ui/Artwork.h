#pragma once
// The pictures the windows show, painted in code so that they are our own and
// stay sharp: the dimensioned screw-channel diagram, the program icon and the
// glyphs of the OK and Close buttons, the drive and folder pictures of the
// file controls and the menu bar's overflow chevron.

#include <QColor>
#include <QImage>

namespace morvane::ui {

inline constexpr int kDiagramWidth = 250;
inline constexpr int kDiagramHeight = 213;
inline constexpr int kIconSize = 32;

// Colours of the diagram: the light aqua ground and the two greys of the
// flight flanks.
inline const QColor kDiagramGround{131, 255, 239};
inline const QColor kDarkGrey{159, 155, 155};
inline const QColor kLightGrey{222, 222, 222};

// A side view of a piece of screw inside its barrel, 250 x 213, with the
// labels BARREL, SCREW and FLIGHT and the dimensions Do, D, H, h, W, phi, e
// and t. Drawn as lines and text for a screen of `devicePixelRatio`: the
// image holds that many device pixels to each of the 250 x 213, and is as
// sharp at 2x as at 1x.
QImage ScrewDiagram(qreal devicePixelRatio = 1);

// The 32 x 32 program icon, in the sixteen colours of the classic palette.
QImage ProgramIcon();

// 16 x 16 button glyphs: a green check mark, an open door.
QImage OkGlyph();
QImage CloseGlyph();

// 16 x 16 pictures of the file controls: a hard drive, a closed and an open
// folder.
QImage DriveGlyph();
QImage FolderGlyph(bool open);

// 16 x 16 double chevron pointing right (or down, for a vertical bar): the
// button that shows the menus a too narrow bar cannot hold.
QImage ExtensionGlyph(bool vertical);

}  // namespace morvane::ui
