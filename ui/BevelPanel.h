#pragma once
// A panel with a raised outer bevel and, optionally, a lowered inner one: the
// frame of the main window's client area and of the diagram.

#include <QFrame>

namespace morvane::ui {

class TBevelPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TBevelPanel(bool innerLowered, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool InnerLowered_;
};

}  // namespace morvane::ui
