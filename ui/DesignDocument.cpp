#include "ui/DesignDocument.h"

#include <QFileInfo>
#include <QSignalBlocker>
#include <QUndoCommand>
#include <optional>
#include <utility>

#include "melt/MeltVariables.h"
#include "ui/FieldText.h"

namespace morvane::ui {
namespace {

bool SameDie(const study::TDie& a, const study::TDie& b) {
  return a.Kind == b.Kind && a.Radius == b.Radius && a.Length == b.Length && a.Width == b.Width &&
         a.Height == b.Height && a.Outer == b.Outer && a.Inner == b.Inner && a.K == b.K &&
         a.FiniteWidth == b.FiniteWidth;
}

bool SameDies(const std::vector<study::TDie>& a, const std::vector<study::TDie>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameDie(a[i], b[i])) return false;
  return true;
}

// Every option of the melt table, so that a change of one constant alone is a change.
bool SameMelt(const melt::TMeltOptions& a, const melt::TMeltOptions& b) {
  if (a.Melt.Model != b.Melt.Model) return false;
  for (const melt::TMeltVariableInfo& option : melt::kMeltVariables)
    if (option.Get(a) != option.Get(b)) return false;
  return true;
}

// The one field whose text alone differs between `a` and `b`; none when
// anything else differs or more than one text does.
std::optional<std::size_t> OnlyFieldEdited(const TDesignContent& a, const TDesignContent& b) {
  std::optional<std::size_t> field;
  for (std::size_t i = 0; i < kInputCount; ++i) {
    if (a.Texts[i] == b.Texts[i]) continue;
    if (field) return std::nullopt;
    field = i;
  }
  TDesignContent textsAlike = b;
  textsAlike.Texts = a.Texts;
  if (!field || !SameContent(a, textsAlike)) return std::nullopt;
  return field;
}

// Typing into one field is one step until another field or part is edited.
constexpr int kFieldEditId = 1;

}  // namespace

bool SameContent(const TDesignContent& a, const TDesignContent& b) {
  return a.Texts == b.Texts && SameDies(a.Dies, b.Dies) && SameMelt(a.Melt, b.Melt) && a.Material == b.Material &&
         a.Profile == b.Profile && a.Settings == b.Settings;
}

// One edit of the document: the whole content before and after it.
class TContentCommand final : public QUndoCommand {
 public:
  TContentCommand(TDesignDocument& document, TDesignContent before, TDesignContent after)
      : Document_(document),
        Before_(std::move(before)),
        After_(std::move(after)),
        Field_(OnlyFieldEdited(Before_, After_)) {}

  // Pushed after the edit has been made: the first redo has nothing to do.
  void redo() override {
    if (Done_) Document_.Apply(After_);
    Done_ = true;
  }
  void undo() override { Document_.Apply(Before_); }

  int id() const override { return Field_ ? kFieldEditId : -1; }
  bool mergeWith(const QUndoCommand* other) override {
    const auto* next = static_cast<const TContentCommand*>(other);
    if (!Field_ || next->Field_ != Field_) return false;
    After_ = next->After_;
    return true;
  }

 private:
  TDesignDocument& Document_;
  TDesignContent Before_;
  TDesignContent After_;
  std::optional<std::size_t> Field_;
  bool Done_ = false;
};

TDesignDocument::TDesignDocument(QObject* parent) : TStudyState(parent), Last_(Content()) {
  // Connected first: the step is on the undo stack before anyone else hears of the edit.
  connect(this, &TStudyState::Changed, this, &TDesignDocument::Record);
  connect(&Undo_, &QUndoStack::cleanChanged, this, &TDesignDocument::TitleChanged);
}

// The commands refer to the document: they go first, and no one hears of it.
TDesignDocument::~TDesignDocument() {
  blockSignals(true);
  Undo_.clear();
}

TDesignContent TDesignDocument::Content() const {
  TDesignContent content;
  content.Texts = InputTexts();
  content.Dies = Dies();
  content.Melt = Melt();
  content.Material = Material();
  content.Profile = Profile();
  content.Settings = Settings();
  return content;
}

void TDesignDocument::Record() {
  if (Applying_) return;
  TDesignContent now = Content();
  if (SameContent(now, Last_)) return;
  TDesignContent before = std::exchange(Last_, now);
  Undo_.push(new TContentCommand(*this, std::move(before), std::move(now)));
}

void TDesignDocument::Apply(const TDesignContent& content) {
  const TDesignContent before = Content();
  Applying_ = true;
  {
    const QSignalBlocker quiet(this);
    SetInputTexts(content.Texts, DecimalSeparator());
    SetDies(content.Dies);
    SetMelt(content.Melt);
    SetMaterial(content.Material);
    SetProfile(content.Profile);
    SetSettings(content.Settings);
  }
  Last_ = Content();
  // Every part is new before anyone hears of any of them.
  if (before.Texts != content.Texts) emit InputsChanged();
  if (!SameDies(before.Dies, content.Dies)) emit DiesChanged();
  if (!SameMelt(before.Melt, content.Melt)) emit MeltChanged();
  if (before.Material != content.Material) emit MaterialChanged();
  if (!(before.Profile == content.Profile)) emit ProfileChanged();
  if (before.Settings != content.Settings) emit SettingChanged(QString());
  Applying_ = false;
  Last_ = Content();
  emit Changed();
}

void TDesignDocument::Set(const TDesignContent& content) {
  TDesignContent before = Content();
  if (SameContent(before, content)) return;
  Apply(content);
  Undo_.push(new TContentCommand(*this, std::move(before), Last_));
}

TDesignContent TDesignDocument::ContentOf(const design::TDesignFile& file, char decimalSeparator) {
  TDesignContent content;
  for (std::size_t i = 0; i < kInputCount; ++i) content.Texts[i] = FieldText(file.Design.Inputs[i], decimalSeparator);
  content.Dies = file.Design.Dies;
  content.Melt = file.Design.Melt;
  content.Material = file.Material;
  content.Profile = file.Design.Profile;
  content.Settings = file.Settings;
  return content;
}

std::optional<design::TDesignFile> TDesignDocument::File() const {
  const std::optional<TInputValues> values = InputValues();
  if (!values) return std::nullopt;
  design::TDesignFile file;
  file.Design.Inputs = *values;
  file.Design.Dies = Dies();
  file.Design.Melt = Melt();
  file.Material = Material();
  file.Design.Profile = Profile();
  file.Settings = Settings();
  return file;
}

void TDesignDocument::Opened(const TDesignContent& content, const QString& path) {
  Apply(content);
  Undo_.clear();
  FilePath_ = path;
  emit TitleChanged();
}

void TDesignDocument::Saved(const QString& path) {
  FilePath_ = path;
  Undo_.setClean();
  emit TitleChanged();
}

QString TDesignDocument::DisplayName() const {
  return FilePath_.isEmpty() ? QString() : QFileInfo(FilePath_).fileName();
}

}  // namespace morvane::ui
