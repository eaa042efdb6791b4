// morvane: the desktop program.
//
//   morvane [--version] [toolkit options]
//
// Start-up: the application object, the design document it owns, the main
// window over that document, shown, the completion dialog (hidden), then the
// event loop until the main window closes.
#include <QApplication>
#include <QFont>
#include <QPointer>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "MorvaneVersion.h"

#include "ui/AppTitle.h"
#include "ui/CalcFinished.h"
#include "ui/DesignDocument.h"
#include "ui/FontWarmup.h"
#include "ui/MorvaneMain.h"
#include "ui/ProgramStyle.h"

int main(int argc, char** argv) {
  // --version answers before the application object connects to a display,
  // so it works where there is none (a package's test, a remote shell).
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") != 0) continue;
    std::printf("morvane %s (%s)\n", MORVANE_VERSION, MORVANE_RELEASE_DATE);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // A report write past a file-size limit, or into a FIFO whose reader has
  // gone, fails with EFBIG or EPIPE and is shown as an input-output error;
  // the signals would otherwise end the program and lose the window.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  // fontconfig gets ready while the application object connects to the
  // display; the window's first text waits for it.
  morvane::ui::TFontWarmup fonts;
  QApplication app(argc, argv);
  // The desktop entry's name: the desktop matches the window to its entry
  // and icon by it.
  QGuiApplication::setDesktopFileName(QStringLiteral(MORVANE_APP_ID));
  fonts.Join();
  QApplication::setStyle(new morvane::ui::TProgramStyle());
  // A new field lays out its text in the application's default face before
  // it takes the window's. With the window's face as that default while the
  // window is made, no second face is loaded before the window appears. The
  // other windows keep the toolkit's default size afterwards, in the same
  // face: the program reads in one typeface.
  const QFont defaultFont = QApplication::font();
  QApplication::setFont(morvane::ui::UiFont(12));
  // The design outlives every window that shows or edits it.
  auto* document = new morvane::ui::TDesignDocument(&app);
  QPointer<morvane::ui::TForm1> Form1 = new morvane::ui::TForm1(nullptr, nullptr, document);
  QFont programFont = defaultFont;
  programFont.setFamilies(morvane::ui::UiFont(12).families());
  programFont.setStyleHint(QFont::SansSerif);
  QApplication::setFont(programFont);
  Form1->show();
  // The completion dialog stays hidden until the first calculation ends; it
  // is built in the event loop's first turn, once the main window's request
  // to appear has gone to the display (a click can come only later).
  std::unique_ptr<morvane::ui::TFinishForm> FinishForm;
  QTimer::singleShot(0, Form1.data(), [&FinishForm, &Form1] {
    FinishForm = std::make_unique<morvane::ui::TFinishForm>();
    Form1->SetFinishForm(FinishForm.get());
  });
  const int status = QApplication::exec();
  delete Form1.data();  // still there when the loop ended some other way
  return status;
}
