#include "cli/StudyOptions.h"
#include "cli/FaultText.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "cli/MaterialText.h"
#include "cli/StudyText.h"
#include "design/DesignFile.h"
#include "design/MaterialLibrary.h"
#include "design/WindowTemperature.h"
#include "melt/MeltModels.h"
#include "melt/MeltVariables.h"
#include "model/DecimalSeparator.h"
#include "model/NumberReader.h"
#include "model/NumberText.h"
#include "study/Die.h"
#include "study/NumberFormat.h"

namespace morvane::cli {

const std::array<TInputOption, kInputCount> kInputOptions = {{
    {"--barrel-diameter", "Barrel diameter D in cm (default \"9.0\")", "Barrel diameter D (default 9 cm)"},
    {"--channel-depth", "Channel depth H in cm (default \"0.28\")", "Channel depth H (default 0.28 cm)"},
    {"--screw-pitch", "Screw pitch t in cm (default \"9.0\")", "Screw pitch t (default 9 cm)"},
    {"--flight-width", "Flight width e parallel to the screw axis, cm (default \"0.9\")",
     "Flight width e parallel to the screw axis (default 0.9 cm)"},
    {"--length-ratio", "L/D of the metering section (default \"10.0\")",
     "L/D of the metering section, a pure number (default 10)"},
    {"--viscosity", "Melt viscosity in poise (default \"2000.0\")", "Melt viscosity (default 2000 P)"},
    {"--density", "Melt density in g/cm3 (default \"1.0\")", "Melt density (default 1 g/cm3)"},
    {"--screw-speed", "Screw speed in rpm (default \"50.0\")", "Screw speed in rpm, in every system (default 50)"},
    {"--pressure-difference", "Pressure difference in kgf/cm2 (default \"100.0\")",
     "Pressure difference (default 100 kgf/cm2)"},
}};

namespace {

// The help of --die: every kind's text, its lengths and volumes in each system.
std::string DieHelp() {
  const auto units = [](melt::TQuantity quantity) {
    std::string text;
    for (const melt::TUnitSystem system : {melt::TUnitSystem::Legacy, melt::TUnitSystem::Si, melt::TUnitSystem::Us})
      text.append(text.empty() ? "" : ", ").append(melt::UnitLabel(quantity, system));
    return text;
  };
  std::string help = "A die after the screw, its lengths " +
                     std::string(melt::UnitLabel(melt::TQuantity::Length, melt::TUnitSystem::Legacy)) + " (legacy), " +
                     std::string(melt::UnitLabel(melt::TQuantity::Length, melt::TUnitSystem::Si)) + " (si), " +
                     std::string(melt::UnitLabel(melt::TQuantity::Length, melt::TUnitSystem::Us)) + " (us): ";
  for (std::size_t i = 0; i < melt::kDieKinds.size(); ++i) {
    const melt::TDieKindInfo& row = melt::kDieKinds[i];
    help.append(i == 0 ? "" : " | ").append(row.Form);
    // A kind with a volume names its units after its form.
    for (const melt::TDieDimension d : row.Dimensions)
      if (melt::DieDimensionInfo(d).Quantity != melt::TQuantity::Length)
        help.append(" (").append(units(melt::DieDimensionInfo(d).Quantity)).append(")");
  }
  return help + ". Repeat for segments in series, in the melt's order";
}

}  // namespace

const char* const kUnitsHelp =
    "Units of every option that takes a physical value (its help names the quantity and its unit in each system), "
    "of the zones, --die, --vary, --within and --target, and of what is shown (tables, CSV, charts): legacy (the "
    "report's: cm, P, kgf/cm2, kg/hr, W, degC; default), si (mm, Pa s, Pa s^n, bar, kg/m3, kg/h, kW, degC) or us "
    "(in, lbf s/in2, lbf s^n/in2, psi, lb/ft3, lb/h, hp, degF). The run keeps the report's units; JSON always holds "
    "the report's units and says so in \"units\"";

// The numbers are plain text that repeats the kExit constants, so both must change together.
const char* const kStudyExitStatusHelp =
    "Exit status: 0 complete, 1 input rejected (an input text, a die, a range, a variable or the design file; "
    "the message says which), 3 floating-point fault, 4 input-output error, 5 no operating point or no solution, "
    "64 unusable command line.";

const char* OutcomeName(TRunOutcome outcome) {
  switch (outcome) {
    case TRunOutcome::Complete:
      return kOutcomeComplete;
    case TRunOutcome::InputRejected:
      return kOutcomeInputRejected;
    case TRunOutcome::FileNotOpened:
      return kOutcomeFileNotOpened;
    case TRunOutcome::FloatFault:
      return kOutcomeFloatFault;
    case TRunOutcome::IoError:
      return kOutcomeIoError;
  }
  return "unknown";
}

int ExitCodeOf(TRunOutcome outcome) {
  switch (outcome) {
    case TRunOutcome::Complete:
      return kExitComplete;
    case TRunOutcome::InputRejected:
      return kExitInputRejected;
    case TRunOutcome::FileNotOpened:
      return kExitFileNotOpened;
    case TRunOutcome::FloatFault:
      return kExitFloatFault;
    case TRunOutcome::IoError:
      return kExitIoError;
  }
  // Reached only by a value outside the enumeration; it counts as a failure, not as success.
  return kExitIoError;
}

bool UsableSeparator(const std::string& text) {
  if (text.size() != 1) return false;
  const char c = text[0];
  const auto byte = static_cast<unsigned char>(c);
  // Accepts 0x21 to 0x7E except what a number itself is written with: digits, signs and the
  // exponent's e or E. A comma (0x2C) passes and a space (0x20) does not; a character that takes
  // several bytes in UTF-8 has already failed the size test.
  return byte > 0x20 && byte < 0x7F && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != 'e' && c != 'E';
}

void TStudyOptions::AddTo(CLI::App& app) {
  for (std::size_t i = 0; i < kInputCount; ++i) {
    const std::optional<melt::TQuantity> quantity = study::InputQuantity(static_cast<TInput>(i));
    const std::string help =
        quantity ? QuantityHelp(kInputOptions[i].StudyHelp, *quantity) : kInputOptions[i].StudyHelp;
    InputOptions_[i] = app.add_option(kInputOptions[i].Name, Texts_[i], help)->option_text("TEXT");
  }
  SeparatorOption_ = app.add_option("--decimal-separator", SeparatorText_,
                                    "Decimal separator of the input texts (default: the locale's, \".\" when it "
                                    "gives none)")
                         ->option_text("C");
  app.add_option("--design", DesignFile_,
                 "Design file (JSON) to start from: its inputs and dies; options given here override it")
      ->option_text("FILE");
  app.add_option("--die", Dies_, DieHelp())->option_text("DIE")->allow_extra_args(false);
  MaterialOption_ = app.add_option("--material", Material_,
                                   "A material of the library ('morvane-cli materials list') by its name, in any "
                                   "case, its family or the start of either when that picks one grade: its melt "
                                   "model and parameters, density, heat capacity and melting data, the defaults for "
                                   "what it lacks; each melt option or input given here replaces its one value")
                        ->option_text("MATERIAL");
  std::vector<std::string> models;
  models.reserve(melt::kMeltModelRows.size());
  for (const melt::TMeltModelInfo& row : melt::kMeltModelRows) models.emplace_back(row.Name);
  MeltModelOption_ =
      app.add_option("--melt", MeltModel_,
                     "Melt model: " + std::string(melt::MeltModelNames()) + " (newtonian, the report's, by default)")
          ->option_text("MODEL")
          ->check(CLI::IsMember(models));
  for (std::size_t i = 0; i < melt::kMeltVariables.size(); ++i)
    MeltOptions_[i] = AddNumberOption(app, std::string(melt::kMeltVariables[i].Option), MeltValues_[i],
                                      std::string(melt::kMeltVariables[i].Help), melt::kMeltVariables[i].Quantity)
                          ->option_text("NUMBER");
  UnitsOption_ = app.add_option("--units", UnitsText_, kUnitsHelp)
                     ->option_text("legacy|si|us")
                     ->check(CLI::Validator(
                         [](const std::string& text) {
                           return melt::UnitSystemByName(text)
                                      ? std::string()
                                      : "\"" + text + "\" is not a unit system: legacy, si or us";
                         },
                         "", "UNITS"));
}

void TStudyOptions::PrintNotes(std::ostream& err) const {
  for (const std::string& note : Notes_) err << note << '\n';
}

std::optional<TRejection> TStudyOptions::Resolve(study::TStudyDesign& design) {
  if (SeparatorOption_->count() == 0) {
    Separator_ = LocaleDecimalSeparator();
  } else if (UsableSeparator(SeparatorText_)) {
    Separator_ = SeparatorText_[0];
  } else {
    return TRejection{kExitUsage, "usage",
                      "morvane-cli: --decimal-separator takes one printable character other than a digit, a sign "
                      "or E"};
  }

  design = study::TStudyDesign{};
  if (!DesignFile_.empty()) {
    try {
      design::TDesignFile file = design::LoadDesign(DesignFile_);
      design = std::move(file.Design);
      Settings_ = std::move(file.Settings);
    } catch (const TFault& e) {
      return FaultRejection(e, Units(), '.');
    }
  }

  // The material first, as the window picks one (design::ApplyMaterial):
  // what it lacks is the program's default, and the inputs and melt options
  // given here stand over it. A --melt given beside it is the melt's model
  // (a grade without a viscosity law then gives the rest).
  bool materialReference = false;  // the material's law names its T0
  std::optional<design::TMaterial> applied;
  if (MaterialOption_->count() != 0) {
    design::TGivenValues given;
    given.Model = MeltModelOption_->count() != 0;
    for (std::size_t i = 0; i < kInputCount; ++i) given.Inputs[i] = InputOptions_[i]->count() != 0;
    for (std::size_t i = 0; i < melt::kMeltVariables.size(); ++i) given.Melt[i] = MeltOptions_[i]->count() != 0;
    if (given.Model) design.Melt.Melt.Model = *melt::MeltModelByName(MeltModel_);
    try {
      const design::TMaterialLibrary library = design::LoadMaterialLibrary();
      const design::TMaterialMatch match = design::MatchMaterial(library.Materials, Material_);
      if (!match.Found())
        return TRejection{kExitInputRejected, OutcomeName(TRunOutcome::InputRejected),
                          "morvane-cli: " + MaterialMatchMessage(Material_, match)};
      const design::TMaterial& material = *library.Find(match.Name);
      design::ApplyMaterial(material, design, given);
      materialReference = material.Viscosity.count("reference-temperature") != 0;
      applied = material;
    } catch (const design::TMaterialLacks& e) {
      return TRejection{kExitInputRejected, OutcomeName(TRunOutcome::InputRejected), MaterialLacksMessage(e)};
    } catch (const TFault& e) {
      return FaultRejection(e, Units(), '.');
    }
  }

  // The texts in reading order, the first one that breaks the rule rejects
  // the design with the run's own message, then the option and why.
  for (std::size_t i = 0; i < kInputCount; ++i) {
    if (InputOptions_[i]->count() == 0) continue;
    const std::optional<double> value = ParseNumberText(Texts_[i], Separator_);
    if (!value) {
      const TNumberReading read = ReadNumber(Texts_[i], Separator_);
      const std::string why = read ? "is not a number the report reads" : std::string(NumberFaultText(*read.Fault));
      return TRejection{
          kExitInputRejected, OutcomeName(TRunOutcome::InputRejected),
          std::string(kInputMessage) + " " + kInputOptions[i].Name + ": " + study::Quoted(Texts_[i]) + " " + why + "."};
    }
    // In the --units system, as every quantity of a study; a text the run
    // reads that leaves the number range once converted is refused as one it
    // does not read.
    const std::optional<melt::TQuantity> quantity = study::InputQuantity(static_cast<TInput>(i));
    const double legacy = quantity ? melt::ToLegacy(*quantity, Units(), *value) : *value;
    if (!std::isfinite(legacy))
      return TRejection{kExitInputRejected, OutcomeName(TRunOutcome::InputRejected), std::string(kInputMessage)};
    design.Inputs[i] = legacy;
  }

  if (!Dies_.empty()) {
    std::vector<study::TDie> dies;
    dies.reserve(Dies_.size());
    try {
      for (const std::string& dieText : Dies_) dies.push_back(study::ParseDieText(dieText, Units()));
    } catch (const TFault& e) {
      return FaultRejection(e, Units(), '.');
    }
    design.Dies = std::move(dies);
  }
  // The melt: the file's, with each option given here replacing its value.
  if (MeltModelOption_->count() != 0) design.Melt.Melt.Model = *melt::MeltModelByName(MeltModel_);
  for (std::size_t i = 0; i < melt::kMeltVariables.size(); ++i) {
    if (MeltOptions_[i]->count() == 0) continue;
    const melt::TMeltVariableInfo& option = melt::kMeltVariables[i];
    if (!melt::UsesVariable(option, design.Melt.Melt.Model)) {
      // One owner: name its --melt; several: name them all.
      const std::string owners = melt::OwnerModelNames(option);
      const std::string_view model = melt::MeltModelName(melt::OwnerModel(option));
      std::string message(option.Option);
      message.append(" belongs to a ").append(owners).append(" melt: add --melt ");
      if (owners == model)
        message.append(model).append(".");
      else
        message.append("with one of them.");
      return TRejection{kExitInputRejected, OutcomeName(TRunOutcome::InputRejected), std::move(message)};
    }
    // Read in the --units system by its option (AddNumberOption).
    option.Set(design.Melt, MeltValues_[i]);
  }
  // A melt that needs a temperature and has none takes the middle of the
  // material's processing window, and a note says so.
  Notes_.clear();
  if (applied) {
    if (const std::optional<design::TWindowTemperature> t = design::WindowMeltTemperature(*applied, design.Melt.Melt)) {
      design.Melt.Melt.Temperature = t->Temperature;
      const auto shown = [&](double celsius) {
        return SignificantText(melt::FromLegacy(melt::TQuantity::Temperature, Units(), celsius), 6);
      };
      const std::string unit(melt::UnitLabel(melt::TQuantity::Temperature, Units()));
      Notes_.push_back("Note: melt temperature " + shown(t->Temperature) + " " + unit + ": the middle of " +
                       applied->Name + "'s processing window, " + shown(t->Low) + "-" + shown(t->High) + " " + unit +
                       " (give --melt-temperature for another)");
    }
  }
  // A sensitivity shifts the viscosity from a reference temperature that
  // someone stated: --reference-temperature, the material's law or the
  // design file's melt; never an unstated 0 degC.
  const melt::TMelt& melt = design.Melt.Melt;
  const auto given = [&](melt::TMeltVariable id) {
    for (std::size_t i = 0; i < melt::kMeltVariables.size(); ++i)
      if (melt::kMeltVariables[i].Id == id) return MeltOptions_[i]->count() != 0;
    return false;
  };
  // A design file's sensitivity comes with the file's own reference.
  const bool referenceStated = given(melt::TMeltVariable::ReferenceTemperature) || materialReference ||
                               (!DesignFile_.empty() && !given(melt::TMeltVariable::TemperatureSensitivity));
  if (melt::MissingReferenceTemperature(melt.Model, melt.TemperatureSensitivity, referenceStated)) {
    return TRejection{kExitInputRejected, OutcomeName(TRunOutcome::InputRejected),
                      "--temperature-sensitivity needs a reference temperature: give --reference-temperature, the "
                      "temperature T0 at which the melt has its given viscosity or consistency (no 0 degC is assumed)"};
  }
  try {
    melt::ValidateMeltOptions(design.Melt);
  } catch (const TFault& e) {
    // In the units the options were given in.
    return FaultRejection(e, Units(), '.');
  }

  // Dies from a design file are checked as those given here: a message that
  // names the die and the dimension.
  try {
    if (!design.Dies.empty()) study::SeriesConductance(design.Dies);
  } catch (const TFault& e) {
    // In the units of the command line.
    return FaultRejection(e, Units(), '.');
  }
  return std::nullopt;
}

namespace {

// The reader's double as a hexadecimal text, which CLI11's strtold reads
// exactly: the option holds the double to the bit.
std::string ExactText(double value) {
  char digits[40];
  const std::to_chars_result written =
      std::to_chars(digits, digits + sizeof digits, std::abs(value), std::chars_format::hex);
  return (std::signbit(value) ? "-0x" : "0x") + std::string(digits, written.ptr);
}

// The unit system `app`'s --units names: its last text (CLI11 keeps every
// one until the option's own check runs), legacy without it or with a text
// that names none (the option's own check refuses that).
melt::TUnitSystem UnitsOf(const CLI::App& app) {
  const CLI::Option* units = app.get_option_no_throw("--units");
  if (units == nullptr || units->results().empty()) return melt::TUnitSystem::Legacy;
  return melt::UnitSystemByName(units->results().back()).value_or(melt::TUnitSystem::Legacy);
}

}  // namespace

const CLI::Validator& NumberReaderCheck() {
  static const CLI::Validator check(
      [](std::string& text) {
        const TNumberReading read = ReadNumber(text);
        if (!read) return study::Quoted(text) + " " + std::string(NumberFaultText(*read.Fault));
        text = ExactText(read.Value);
        return std::string();
      },
      "", "NUMBER");
  return check;
}

CLI::Validator QuantityReaderCheck(const CLI::App& app, melt::TQuantity quantity) {
  // CLI11 runs an option's checks once the whole command line is read, so
  // --units counts wherever it stands. The app outlives its options.
  const CLI::App* owner = &app;
  return CLI::Validator(
      [owner, quantity](std::string& text) {
        const TNumberReading read = ReadNumber(text);
        if (!read) return study::Quoted(text) + " " + std::string(NumberFaultText(*read.Fault));
        const double legacy = melt::ToLegacy(quantity, UnitsOf(*owner), read.Value);
        // A number the reader takes may leave the range once converted (1e308 in).
        if (!std::isfinite(legacy))
          return study::Quoted(text) + " " + std::string(NumberFaultText(TNumberFault::OutOfRange)) +
                 " in the report's units";
        text = ExactText(legacy);
        return std::string();
      },
      "", "NUMBER");
}

std::string QuantityHelp(const std::string& help, melt::TQuantity quantity) {
  return help + "; " + melt::QuantityUnitsText(quantity);
}

// Returns -1 when parsing succeeded and the command should go on, otherwise the exit status to
// return at once; callers test for status >= 0.
int ParseCommandLine(CLI::App& app, const TArgs& args, std::ostream& out, std::ostream& err) {
  if (DescribeInsteadOfParsing(app)) return kExitComplete;
  // CLI11's parse of a vector takes arguments from the back, so they have to be handed over last
  // one first.
  std::vector<std::string> reversed = ParseOrder(args);
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports a help request as an exception too, with exit code 0; app.exit then prints the
    // help to out.
    if (e.get_exit_code() == 0) {  // --help
      app.exit(e, out, err);
      return kExitComplete;
    }
    // Printed here and not through app.exit so that CLI11's own error codes are replaced by the
    // single kExitUsage.
    err << app.get_name() << ": " << e.what() << "\nRun '" << app.get_name() << " --help' for more.\n" << std::flush;
    return kExitUsage;
  }
  return -1;
}

void PrintJsonDocument(const nlohmann::ordered_json& doc, std::ostream& out) {
  // Indents by two and leaves UTF-8 unescaped. The replace handler matters because messages quote
  // text from the command line: bytes that are not valid UTF-8 become the replacement character,
  // where the default handler would throw in the middle of reporting an error.
  out << doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace morvane::cli
