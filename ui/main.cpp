// morvane: the desktop program.
//
// Start-up: the application object, the main window, shown, the completion
// dialog (hidden), then the event loop until the main window closes.
#include <QApplication>
#include <QPointer>
#include <csignal>
#include <memory>

#include "ui/CalcFinished.h"
#include "ui/FontWarmup.h"
#include "ui/MorvaneMain.h"
#include "ui/ProgramStyle.h"

int main(int argc, char** argv) {
  // A report write past a file-size limit, or into a FIFO whose reader has
  // gone, fails with EFBIG or EPIPE and is shown as an input-output error;
  // the signals would otherwise end the program and lose the window.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  // fontconfig gets ready while the application object connects to the
  // display; the window's first text waits for it.
  morvane::ui::TFontWarmup fonts;
  QApplication app(argc, argv);
  fonts.Join();
  QApplication::setStyle(new morvane::ui::TProgramStyle());
  QPointer<morvane::ui::TForm1> Form1 = new morvane::ui::TForm1();
  Form1->show();
  // The completion dialog stays hidden until the first calculation ends; it
  // is built once the main window is on its way to the screen.
  auto FinishForm = std::make_unique<morvane::ui::TFinishForm>();
  Form1->SetFinishForm(FinishForm.get());
  const int status = QApplication::exec();
  delete Form1.data();  // still there when the loop ended some other way
  return status;
}
