#pragma once
// The design being edited: the nine field texts, the dies, the melt (and the
// grade it was picked from), the screw's zones and the study settings, held
// as values. The application owns one; the main window's fields are bound to
// it and the study windows read and edit it (it is their TStudyState).
//
//   field typed / die added / melt picked --> part's signal --> one undo step
//   Set(content): every part new at once  --> each changed part's signal once,
//                                             then Changed once
//   Undo / Redo: a whole earlier content     (the same way as Set)
//
// The document remembers the file it was opened from or saved to; it is
// modified when its content differs from that file's, which the undo stack's
// clean state tracks.

#include <QString>
#include <QUndoStack>
#include <map>
#include <string>
#include <vector>

#include "design/DesignFile.h"
#include "ui/StudyState.h"

namespace morvane::ui {

// Everything of a design that an edit can change.
struct TDesignContent {
  TInputTexts Texts = InitialInputTexts();
  std::vector<study::TDie> Dies;
  melt::TMeltOptions Melt{};
  std::string Material;
  study::TProfileSettings Profile{};
  std::map<std::string, std::string> Settings;
};

bool SameContent(const TDesignContent& a, const TDesignContent& b);

class TDesignDocument : public TStudyState {
  Q_OBJECT
 public:
  explicit TDesignDocument(QObject* parent = nullptr);
  ~TDesignDocument() override;

  TDesignContent Content() const;
  // Replaces every part at once, as one undoable edit: no listener ever sees
  // a design that is part new and part old.
  void Set(const TDesignContent& content);
  // A design file's content with its numbers as field texts (`decimalSeparator`).
  static TDesignContent ContentOf(const design::TDesignFile& file, char decimalSeparator);
  // The design file the content stands for; nothing when a field does not read.
  std::optional<design::TDesignFile> File() const;

  // A design opened from or saved to `path`: the undo history is cleared
  // (opening) or marked clean (saving), and the title names the file.
  void Opened(const TDesignContent& content, const QString& path);
  void Saved(const QString& path);

  // The file the design was last opened from or saved to; empty for none.
  const QString& FilePath() const { return FilePath_; }
  // The file's name without its folder; empty for none.
  QString DisplayName() const;
  // Whether there are edits since the design was opened, saved or started.
  bool IsModified() const { return !Undo_.isClean(); }

  QUndoStack& UndoStack() { return Undo_; }

 signals:
  // (Changed, once for every edit, Set, undo or redo, comes from TStudyState.)
  // The modified state or the file changed: the title follows.
  void TitleChanged();

 private:
  friend class TContentCommand;
  void Record();
  void Apply(const TDesignContent& content);

  QUndoStack Undo_;
  TDesignContent Last_;
  QString FilePath_;
  bool Applying_ = false;
};

}  // namespace morvane::ui
