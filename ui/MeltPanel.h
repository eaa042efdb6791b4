#pragma once
// The melt beside the characteristic chart: the model (every one of
// melt::kMeltModels: Newtonian, the report's, power law, Carreau-Yasuda,
// Cross-WLF) and the fields of its options (melt::kMeltVariables whose
// models hold it: the power law's m and n, Carreau-Yasuda's eta0, lambda, a,
// n, etaInf, Cross-WLF's n, tau*, D1, D2, A1, A2), the melt temperature T with
// the reference temperature T0 and sensitivity b of the shift
// exp(-b (T - T0)), flight clearance delta and heat capacity c_p. The fields
// of the other models' options are hidden.
//
// Every edit that gives a valid melt goes to the study state at once; a text
// that does not read, or a melt the melt library rejects, shows its message
// in the panel and leaves the state (and so the chart) at the last good melt.
// An empty melt temperature means no temperature shift. The texts are in the
// state's unit system (captions name the units); a change of system converts
// them, keeping a text that does not read as it stands.
//
// Above the model, a material picker lists the materials library (search by
// name or family; a name typed and Enter finds the grade as the command line
// does, design::MatchMaterial, or lists the candidates or the closest
// names). Picking a grade sets, as one edit of the design, every value it
// gives (design::ApplyMaterial: model and parameters, heat capacity, the
// main window's density and viscosity, the melting data), each the grade's
// or the program's default, and shows its source; editing a value
// afterwards marks the melt "edited from" the grade. A grade without a
// viscosity law is refused in the panel's words. A library that cannot be
// read leaves the picker disabled, its tool tip saying why; the rest of the
// panel works as before. "Fit from data…" beside the picker fits a law to a
// rheometer's file (ui/FitDialog.h) and saves it to the user's library, from
// where the picker takes it.

#include <QGroupBox>
#include <QString>
#include <array>
#include <optional>

#include "design/MaterialLibrary.h"
#include "melt/Analysis.h"
#include "melt/MeltVariables.h"
#include "melt/Units.h"
#include "ui/UnitFigure.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morvane::ui {

class TFitDialog;
class TStudyState;

class TMeltPanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit TMeltPanel(TStudyState& state, QWidget* parent = nullptr);

  QComboBox* MaterialBox;
  QPushButton* FitButton;
  QLabel* MaterialLabel;
  QComboBox* ModelBox;
  QLabel* MessageLabel;

  // A melt option's field (all of melt::kMeltVariables, in the order of
  // melt::kMeltVariablesShown).
  QLineEdit* Edit(melt::TMeltVariable field) const;
  QLabel* Caption(melt::TMeltVariable field) const;
  // Fit from data: the dialog, open beside the panel; a material it saves is
  // added to the picker and picked.
  TFitDialog* OpenFitDialog();
  // What is wrong with the texts, or an empty text.
  QString Message() const;
  // The grade the melt was picked from (empty for none), and whether a value
  // differs from the grade's.
  const std::string& Material() const { return Material_; }
  bool EditedFromMaterial() const { return MaterialEdited_; }
  // Whether the texts as they stand are refused: the state (and so every
  // chart) keeps the last melt the panel accepted until they read again.
  bool Refused() const { return Refused_; }

 signals:
  void RefusedChanged();

 private:
  // The picker's items from the library, the picked grade kept.
  void LoadLibrary();
  // The texts from the state's melt.
  void Reload();
  void ModelChosen();
  void MaterialChosen();
  // A name typed into the picker and Enter: the grade it finds is picked.
  void NameTyped();
  void Pick(const design::TMaterial& material);
  void ShowMessage(const QString& message) const;
  // The state's design: each field's value that reads (else the initial
  // one), the melt and the profile.
  study::TStudyDesign StateDesign() const;
  void ForgetMaterial();
  // The state's grade (a design opened) shown as picked: "Edited from" when
  // the melt is not the grade's own values or the library lacks the grade.
  void AdoptStateMaterial();
  // A value changed by the user; Push takes the texts to the state.
  void Edited();
  void Push();
  void SetRefused(bool refused);
  void EnableFields() const;
  melt::TMeltModel ChosenModel() const;
  void ShowUnits();
  void SetFigure(melt::TMeltVariable field, std::optional<double> legacy);
  double LegacyFigure(melt::TMeltVariable field, double shown) const;
  void UnitsChosen();
  // The melt the texts give, or nothing with `message` saying why.
  std::optional<melt::TMeltOptions> Read(QString& message) const;

  TStudyState& State_;
  QFormLayout* Form_ = nullptr;
  // Indexed by melt::TMeltVariable.
  std::array<QLineEdit*, melt::kMeltVariableCount> Edits_{};
  std::array<QLabel*, melt::kMeltVariableCount> Captions_{};
  std::array<TUnitFigure, melt::kMeltVariableCount> Figures_{};  // each field's figure, shown and exact
  char Separator_ = '.';                                         // the texts' decimal separator
  melt::TUnitSystem Units_ = melt::TUnitSystem::Legacy;          // the texts' units
  bool Pushing_ = false;
  bool Filling_ = false;
  design::TMaterialLibrary Library_;
  std::string Material_;
  bool MaterialEdited_ = false;
  bool Refused_ = false;
};

}  // namespace morvane::ui
