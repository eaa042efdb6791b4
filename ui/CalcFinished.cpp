#include "ui/CalcFinished.h"

#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "MorvaneVersion.h"
#include "model/OutcomeText.h"
#include "ui/AppTitle.h"
#include "ui/Artwork.h"

namespace morvane::ui {

TFinishForm::TFinishForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("FinishForm"));
  setWindowTitle(QStringLiteral("Finsh"));
  setWindowIcon(QIcon(QPixmap::fromImage(ProgramIcon())));
  setFont(UiFont(12));
  setFixedSize(kFinishWidth, kFinishHeight);
  setModal(true);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(1);
  Panel1->setGeometry(16, 16, 289, 49);

  Label1 = new QLabel(QString::fromLatin1(kCompleteMessage), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  // The message must be read whole: where the face runs wider than the panel
  // allows, it is narrowed, never cut.
  QFont messageFont = UiFont(16);
  const int room = 289 - 25 - 4;
  const int wide = QFontMetrics(messageFont).horizontalAdvance(Label1->text());
  if (wide > room) messageFont.setStretch(std::max(50, 100 * room / wide));
  Label1->setFont(messageFont);
  QPalette blue = Label1->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  Label1->setPalette(blue);
  Label1->move(25, 16);
  Label1->adjustSize();

  // The release date comes from the build's version data, never the clock.
  Label2 = new QLabel(QStringLiteral(MORVANE_RELEASE_DATE), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setFont(UiFont(15));
  Label2->move(130, 104);
  Label2->adjustSize();

  BitBtn1 = new QPushButton(QIcon(QPixmap::fromImage(OkGlyph())), QStringLiteral("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setFont(UiFont(15));
  BitBtn1->setGeometry(120, 136, 73, 25);
  BitBtn1->setDefault(true);
  BitBtn1->setAutoDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &TFinishForm::BitBtn1Click);
}

void TFinishForm::BitBtn1Click() { accept(); }

// Escape closes the dialog like OK does, as it closes every dialog; Enter presses OK.
void TFinishForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace morvane::ui
