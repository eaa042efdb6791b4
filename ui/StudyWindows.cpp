#include "ui/StudyWindows.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace morvane::ui {
namespace {

const TStudyWindowMakers* Chosen = nullptr;

}  // namespace

QStringList StudyWindowsCandidates(const QString& programDir) {
  const QString file = QString::fromLatin1(kStudyWindowsFile);
  return {programDir + QLatin1Char('/') + file, programDir + QStringLiteral("/../" MORVANE_STUDIES_LIBDIR "/") + file};
}

const TStudyWindowMakers* LoadStudyWindowMakers(const QStringList& candidates, QString& error) {
  for (const QString& path : candidates) {
    // Only a regular file by its full path: the loader's own search path is
    // never consulted, so no other library of that name can stand in.
    const QFileInfo info(path);
    if (!info.isFile()) continue;
    // Never unloaded: the windows made by it live until the program ends.
    auto* library = new QLibrary(info.absoluteFilePath());
    using TEntry = const TStudyWindowMakers* (*)();
    const auto entry = reinterpret_cast<TEntry>(library->resolve(kStudyWindowsEntry));
    if (entry == nullptr) {
      error = QStringLiteral("The study windows could not be loaded from %1:\n%2")
                  .arg(info.absoluteFilePath(), library->errorString());
      delete library;
      return nullptr;
    }
    return entry();
  }
  error = QStringLiteral("The study windows are not installed: %1 was not found in %2.")
              .arg(QString::fromLatin1(kStudyWindowsFile), candidates.join(QStringLiteral(", ")));
  return nullptr;
}

const TStudyWindowMakers* StudyWindowMakers(QString& error) {
  if (Chosen == nullptr)
    Chosen = LoadStudyWindowMakers(StudyWindowsCandidates(QCoreApplication::applicationDirPath()), error);
  return Chosen;
}

void UseStudyWindowMakers(const TStudyWindowMakers* makers) { Chosen = makers; }

}  // namespace morvane::ui
