#pragma once
// The completion dialog: shown modally after every run whose three report
// sections were all written; created once, hidden, and reused.
//
//   +-- Finsh ------------------------------+
//   |  [ Calculation is successfully finished ! ]
//   |              2026.12.15               |
//   |               [ OK ]                  |
//   +---------------------------------------+
//
// OK, Enter, Escape, the close box and Alt+F4 all close it the same way.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace morvane::ui {

inline constexpr int kFinishWidth = 322;
inline constexpr int kFinishHeight = 179;

class TFinishForm : public QDialog {
  Q_OBJECT
 public:
  explicit TFinishForm(QWidget* parent = nullptr);

  QFrame* Panel1;
  QLabel* Label1;
  QLabel* Label2;
  QPushButton* BitBtn1;

 public slots:
  void BitBtn1Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace morvane::ui
