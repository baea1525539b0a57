// INI files as bytes: read as the settings readers do, then a key written and read back.
#include "settings/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// In memory where the system has it: every write syncs the file to its disk.
std::string scratchFile()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    if (::access("/dev/shm", W_OK) == 0)
        folder = "/dev/shm";
    return folder + "/zandoval-fuzz-" + std::to_string(::getpid()) + ".ini";
}

// A value the file keeps as it is: one line, no blanks around it.
bool plainValue(const std::string& v)
{
    if (v.find_first_of("\r\n") != std::string::npos || v.find('\0') != std::string::npos)
        return false;
    return v.empty() || (v.front() != ' ' && v.front() != '\t' && v.back() != ' ' && v.back() != '\t');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = scratchFile();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The last line is the value written back; the rest is the file.
    const size_t cut = bytes.rfind('\n');
    const std::string content = cut == std::string::npos ? bytes : bytes.substr(0, cut + 1);
    const std::string value = cut == std::string::npos ? std::string() : bytes.substr(cut + 1);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    IniFile ini(path);
    ini.Problem();
    ini.ReadInteger("Setup", "ThreadMode", 3);
    ini.ReadBool("Setup", "Sound", true);
    ini.ReadFloat("Save_1", "Frame_Rate", -1.0);
    ini.SectionExists("ProFiles");
    const IniFile::Section s = ini.ReadSection("Save_1");
    s.ReadInteger("Index", -1);
    s.ReadFloat("Frame_Rate", -1.0);
    s.ReadString("Name", "");

    if (ini.WriteString("Setup", "OutputDir", value) && plainValue(value)) {
        // What was written is what is read.
        if (ini.ReadString("Setup", "OutputDir", "-") != value)
            std::abort();
    }
    ini.EraseSection("Save_1");
    if (ini.SectionExists("Save_1"))
        std::abort();
    std::remove(path.c_str());
    return 0;
}
