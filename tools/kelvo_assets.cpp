// kelvo-assets: the support-file compiler.
//   kelvo-assets build <assetsdir> <outdir>   sources -> KELVO.QSL, KELVO.QFL, KELVO.HLP
//   kelvo-assets dump <file> [<outdir>]       a built file back as sources
//                                             (to stdout, or one file per item)
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "asset_model.h"

namespace {

using namespace kelvo::assets;
namespace fs = std::filesystem;

std::string ReadBinary(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AssetError(path.string(), 0, "cannot read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes through a temporary file and a rename, so a failed build never
// leaves a half-written support file behind.
void WriteBinary(const fs::path& path, const std::string& bytes) {
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw AssetError(temp.string(), 0, "cannot write");
  }
  fs::rename(temp, path);
}

int Build(const std::string& assets_dir, const std::string& out_dir) {
  Assets assets = ReadAssetsDirectory(assets_dir);
  fs::create_directories(out_dir);
  WriteBinary(fs::path(out_dir) / "KELVO.QSL", BuildScreenLibrary(assets.screens));
  WriteBinary(fs::path(out_dir) / "KELVO.QFL", BuildFormLibrary(assets.forms));
  WriteBinary(fs::path(out_dir) / "KELVO.HLP", BuildHelpFile(assets.help));
  std::printf("kelvo-assets: %zu screens, %zu forms, %zu help pages\n", assets.screens.size(),
              assets.forms.size(), assets.help.size());
  return 0;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void Emit(const std::string& out_dir, const char* sub, const std::string& name, const std::string& text,
          bool& first) {
  if (out_dir.empty()) {
    if (!first) std::cout << "\n# ----------------------------------------------------------------\n\n";
    std::cout << text;
    first = false;
    return;
  }
  fs::path dir = fs::path(out_dir) / sub;
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << text;
}

int Dump(const std::string& file, const std::string& out_dir) {
  const std::string bytes = ReadBinary(file);
  const std::string ext = Upper(fs::path(file).extension().string());
  bool first = true;
  if (ext == ".QSL") {
    for (const Picture& p : ReadScreenLibrary(bytes)) Emit(out_dir, "screens", p.name + ".scr", DumpScreen(p), first);
  } else if (ext == ".QFL") {
    for (const FormSource& f : ReadFormLibrary(bytes)) Emit(out_dir, "forms", f.name + ".frm", DumpForm(f), first);
  } else if (ext == ".HLP") {
    int attr = 7;
    for (const HelpPage& p : ReadHelpFile(bytes)) {
      char name[16];
      std::snprintf(name, sizeof name, "%02d.hlp", p.number);
      Emit(out_dir, "help", name, DumpHelpPage(p, attr), first);
      attr = HelpPageEndAttr(p, attr);
    }
  } else {
    throw AssetError(file, 0, "the extension tells no support file (.QSL, .QFL or .HLP)");
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: kelvo-assets build <assetsdir> <outdir>\n"
               "       kelvo-assets dump <file.QSL|file.QFL|file.HLP> [<outdir>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
    if (command == "dump" && (argc == 3 || argc == 4)) return Dump(argv[2], argc == 4 ? argv[3] : "");
    return Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelvo-assets: %s\n", e.what());
    return 1;
  }
}
