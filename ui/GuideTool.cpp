// Writes the user guide: the README's Markdown as HTML, for the program's
// Help > User guide.
//   morvane_guide_tool README.md OUT.html
// Pictures keep their relative paths (docs/...); the build places them
// beside the guide.
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: morvane_guide_tool README.md OUT.html\n");
    return 64;
  }
  QFile readme(QString::fromLocal8Bit(argv[1]));
  if (!readme.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  QTextDocument guide;
  guide.setMarkdown(QString::fromUtf8(readme.readAll()), QTextDocument::MarkdownDialectGitHub);
  guide.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Morvane user guide"));
  QSaveFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly) || out.write(guide.toHtml().toUtf8()) < 0 || !out.commit()) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
