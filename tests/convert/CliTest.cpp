/*
 * Exercises the converter's command line in two layers. ParseCliOptions is called directly on
 * argument lists, and the CliOptions it fills or the error sentence it returns are compared. The
 * built zandoval-cli program is run through the Cli fixture's run and start helpers, and its exit
 * status, standard output and standard error are checked. The tests expect 0 when all went well, 1
 * when a task failed, 2 for setup or usage problems and 130 after SIGINT. Most program tests also
 * check, through outputEmpty, that refused, interrupted or dry runs leave the output folder empty.
 */
#include "CliFixture.h"
#include "convert/CliOptions.h"
#include "convert/JobText.h"
#include "settings/IniFile.h"
#include "support/Fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// --- the command line -------------------------------------------------------------------------

TEST(CliOptions, ReadsEveryOption)
{
    CliOptions o;
    // The separator in "320*240" is a star, not an x, and is still read as a frame size. The lone
    // "--" ends option parsing, so "--b.mp4" after it becomes an input even though it starts with
    // dashes.
    ASSERT_EQ(ParseCliOptions({"a.mp4", "--profile", "MP4 Video (H.264)", "--output", "/o", "--size",
                               "320*240", "--video-bitrate", "768", "--audio-bitrate", "12.2",
                               "--clip", "1", "00:00:02.5", "--clip-mode", "speed", "--crop", "1",
                               "2", "3", "4", "--dry-run", "--", "--b.mp4"},
                              o),
              "");
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.mp4", "--b.mp4"}));
    EXPECT_EQ(o.profile, "MP4 Video (H.264)");
    EXPECT_EQ(o.output, "/o");
    EXPECT_EQ(o.size, (std::array<int32_t, 2>{320, 240}));
    // Bitrates are given in thousands and stored in units: 768 becomes 768000.
    EXPECT_EQ(o.videoBitrate, 768000);
    // A fractional value is accepted and scaled the same way: 12.2 becomes 12200.
    EXPECT_EQ(o.audioBitrate, 12200);
    // Clip bounds are stored in microseconds, and both plain seconds and a clock form are read: 1
    // gives 1,000,000 and 00:00:02.5 gives 2,500,000.
    EXPECT_EQ(o.clip, (std::array<int64_t, 2>{1'000'000, 2'500'000}));
    // "--clip-mode speed" turns clipAccuracy off.
    EXPECT_EQ(o.clipAccuracy, false);
    EXPECT_EQ(o.crop, (std::array<int32_t, 4>{1, 2, 3, 4}));
    EXPECT_TRUE(o.dryRun);
}

TEST(CliOptions, RefusesBadValuesWithASentence)
{
    // Each list has one flaw: a missing value, a size with one number or a zero side, a negative
    // or non-numeric bitrate, a clip whose end comes before its start, a clip with one bound, an
    // unknown clip mode, a crop with three values, an unknown option, and one further crop that
    // must be refused.
    const std::vector<std::vector<std::string>> bad = {
        {"--profile"},          {"--size", "320"},          {"--size", "0x240"},
        {"--video-bitrate", "-5"}, {"--audio-bitrate", "fast"}, {"--clip", "5", "2"},
        {"--clip", "1"},        {"--clip-mode", "exact"},   {"--crop", "10", "0", "5", "8"},
        {"--crop", "1", "2", "3"}, {"--frobnicate"},
    };
    // Each list gets a fresh CliOptions so no earlier case can leave values behind. A non-empty
    // return is the refusal, and args[0] names the failing case in the message.
    for (const auto& args : bad) {
        CliOptions o;
        EXPECT_NE(ParseCliOptions(args, o), "") << args[0];
    }
}

TEST(CliOptions, EffectsByNameInAnyCaseLaterOnesWinning)
{
    CliOptions o;
    // Effect names match in any case ("OLDFILM", "brightness"). A later --effect for the same name
    // replaces the earlier one. A leading "+" is accepted, and a level of 0 still parses.
    ASSERT_EQ(ParseCliOptions({"--effect", "brightness=40", "--effect", "OLDFILM=30", "--effect",
                               "Saturation=-255", "--effect", "Brightness=+5", "--effect", "Mosaic=0", "a.mp4"},
                              o),
              "");
    ASSERT_TRUE(o.effects.has_value());
    // "Brightness=+5" came after "brightness=40", so 5 wins.
    EXPECT_EQ(o.effects->Brightness, 5);
    EXPECT_EQ(o.effects->OldFilm, 30);
    EXPECT_EQ(o.effects->Saturation, -255);
    EXPECT_EQ(o.effects->Mosaic, 0);
    // An effect never named keeps 0.
    EXPECT_EQ(o.effects->Contrast, 0);
    EXPECT_EQ(o.inputs, std::vector<std::string>{"a.mp4"});
    // Without any --effect the optional stays empty, which is different from an effects set that
    // is all zeros.
    CliOptions none;
    ASSERT_EQ(ParseCliOptions({"a.mp4"}, none), "");
    EXPECT_FALSE(none.effects.has_value());
}

TEST(CliOptions, EffectErrorsSayWhatIsWrongInOneLine)
{
    // Each case pairs one argument with the exact one-line refusal. An unknown name lists every
    // accepted name. An out-of-range, fractional or empty level names the effect's range and
    // quotes the text given. A missing "=" asks for NAME=LEVEL.
    const std::pair<std::string, std::string> cases[] = {
        {"Sepia=3", "--effect: unknown effect \"Sepia\" (one of Brightness, Mosaic, Contrast, Saturation, "
                    "Blur, Sharpen, Emboss, Noise, OldFilm, Red, Green, Blue)"},
        {"Old Film=3", "--effect: unknown effect \"Old Film\" (one of Brightness, Mosaic, Contrast, "
                       "Saturation, Blur, Sharpen, Emboss, Noise, OldFilm, Red, Green, Blue)"},
        {"Mosaic=31", "--effect Mosaic needs a whole number from 0 to 30, not \"31\""},
        {"blur=-1", "--effect Blur needs a whole number from 0 to 10, not \"-1\""},
        {"Red=-256", "--effect Red needs a whole number from -255 to 255, not \"-256\""},
        {"Noise=256", "--effect Noise needs a whole number from 0 to 255, not \"256\""},
        {"Contrast=1.5", "--effect Contrast needs a whole number from -255 to 255, not \"1.5\""},
        {"Sharpen=", "--effect Sharpen needs a whole number from 0 to 10, not \"\""},
        {"Emboss", "--effect needs NAME=LEVEL, such as Brightness=40, not \"Emboss\""},
    };
    for (const auto& [arg, message] : cases) {
        CliOptions o;
        // The message must match in full; only the effect's argument changes between cases.
        EXPECT_EQ(ParseCliOptions({"--effect", arg}, o), message);
    }
    CliOptions o;
    // A bare --effect with nothing after it gets the same hint without a quoted value.
    EXPECT_EQ(ParseCliOptions({"--effect"}, o), "--effect needs NAME=LEVEL, such as Brightness=40");
}

// --- the program -------------------------------------------------------------------------------

TEST_F(Cli, ListsEveryProfileWithIndexCategoryExtensionAndName)
{
    // Every profile is printed as one tab-separated line, and the first line is expected to be
    // index 0 in the "Common Video" category.
    const Result r = run({"--list-profiles"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = r.outLines();
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0].rfind("0\tCommon Video\t.", 0), 0u) << lines[0];
    // rfind(prefix, 0) == 0 tests for "starts with". Here each line must begin with its own
    // position and a tab, so indexes run 0, 1, 2 and so on with no gap.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(std::to_string(i) + "\t", 0), 0u) << lines[i];
}

TEST_F(Cli, DryRunPrintsWhatTheJobBuilderSetAndWritesNothing)
{
    // Worked case for the 160x120 clip. Crop 0 0 160 90 keeps the top 160x90, so cropbottom is
    // 120-90=30 and the other sides are 0. Fitted into 320x240 it scales to 320x180, leaving
    // (240-180)/2=30 rows of bars above and below. The aspect ratio 1.333 is 320/240. Clip 0.2 to
    // 0.5 s gives a TimeStart of 200000 and a TimeLength of 300000 µs.
    const Result r = run({"--dry-run", "--profile", "DivX Video (*.avi)", "--output", q(outDir),
                          "--size", "320x240", "--video-bitrate", "500", "--audio-bitrate", "96",
                          "--clip", "0.2", "0.5", "--clip-mode", "speed", "--crop", "0", "0", "160",
                          "90", q(clip), q(clip)});
    ASSERT_EQ(r.status, 0) << r.err;
    // Jobs are separated by a blank line, so everything before the first "\n\n" is job 1 alone.
    const std::string job1 = r.out.substr(0, r.out.find("\n\n"));
    // Both the text and each expected line are wrapped in newlines, so only whole lines match:
    // "output.Tag=0" cannot match a longer line that merely starts with it.
    for (const std::string& line : std::vector<std::string>{
             "[job 1] " + clip, "input.FileName=" + clip, "input.TimeStart=200000",
          "output.FileName=" + out("clip_(new).avi"), "output.FileExt=.avi",
          "output.VideoCodec=mpeg4", "output.VideoTag=DIVX", "output.AudioCodec=libmp3lame",
          "output.VideoBitrate=500000", "output.AudioBitrate=96000",
          // 160x90 fitted into 320x240: bars of 30 above and below.
          "output.FrameSize=320x180", "output.PadTop=30", "output.PadBottom=30",
          "output.PadColor=000000", "output.FrameAspectRatio=1.33333333333333",
          "output.ExtOptions=croptop=0\\r\\ncropbottom=30\\r\\ncropleft=0\\r\\ncropright=0\\r\\n",
          "output.TimeLength=300000", "output.DisableSubtitle=true", "output.Tag=0"})
        EXPECT_NE(("\n" + job1 + "\n").find("\n" + line + "\n"), std::string::npos) << line;
    EXPECT_EQ(job1.find("output.TimeStart="), std::string::npos);  // speed mode seeks the input
    EXPECT_EQ(job1.find("output.CustomHook"), std::string::npos);  // no effects
    // The second job of the same base name gets the next name, as a real run would.
    EXPECT_NE(r.out.find("output.FileName=" + out("clip_(new_1).avi")), std::string::npos);
    // The dry run named two outputs, yet nothing may be written.
    EXPECT_TRUE(outputEmpty());
}

TEST_F(Cli, ConvertsEveryInputAndPrintsEachFinishedOutput)
{
    // A real conversion of the same clip twice. Standard output carries just the finished file
    // names, one per line, in input order, with the second name made unique.
    const Result r = run({"--profile", "DivX Video (*.avi)", "--output", q(outDir), "--size", "160x120",
                          q(clip), q(clip)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.outLines(), (std::vector<std::string>{out("clip_(new).avi"), out("clip_(new_1).avi")}));
    // The progress going to standard error must reach 100%.
    EXPECT_NE(r.err.find("100%"), std::string::npos) << r.err;
    // The probe shows codec, width and height one per line, which checks that --size 160x120 was
    // applied to the file actually written.
    EXPECT_EQ(ztest::probeValue(out("clip_(new_1).avi"), "v:0", "stream=codec_name,width,height"),
              "mpeg4\n160\n120");
}

TEST_F(Cli, ABadInputFailsItsOwnTaskOnly)
{
    // Three inputs: one that does not exist, one with text that is not media, and a good clip.
    const std::string junk = dir.path().toStdString() + "/junk.mp4";
    ztest::writeFile(junk, "not a media file");
    const std::string missing = dir.path().toStdString() + "/missing.mp4";
    // "--profile 1" picks a profile by index instead of by name.
    const Result r = run({"--profile", "1", "--output", q(outDir), q(missing), q(junk), q(clip)});
    // One failed task makes the status 1, but the good clip is still converted and printed, and
    // each bad file gets its own line on standard error.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.outLines(), std::vector<std::string>{out("clip_(new).mp4")});
    EXPECT_NE(r.err.find("zandoval-cli: " + missing + ": no such file\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("zandoval-cli: " + junk + ": cannot be read as media"), std::string::npos) << r.err;
}

TEST_F(Cli, SetupProblemsEndWithOneLineAndStatusTwo)
{
    // A plain file, to be given where a folder is needed.
    const std::string file = dir.path().toStdString() + "/afile";
    ztest::writeFile(file, "x");
    struct Case {
        QStringList args;
        std::string message;
    };
    // Each case fails before any task starts: an unknown profile name or index, an output folder
    // that is missing or is a file, no inputs at all, and a bad --size. Standard error must be
    // exactly the one line, with status 2 and nothing on standard output.
    const Case cases[] = {
        {{"--profile", "No Such Profile", "--output", q(outDir), q(clip)},
         "zandoval-cli: unknown profile \"No Such Profile\" (see --list-profiles)\n"},
        {{"--profile", "100000", "--output", q(outDir), q(clip)},
         "zandoval-cli: unknown profile \"100000\" (see --list-profiles)\n"},
        {{"--profile", "1", "--output", q(outDir + "/none"), q(clip)},
         "zandoval-cli: the output folder " + outDir + "/none does not exist\n"},
        {{"--profile", "1", "--output", q(file), q(clip)},
         "zandoval-cli: the output folder " + file + " is not a folder\n"},
        {{"--profile", "1", "--output", q(outDir)}, "zandoval-cli: no input files (see --help)\n"},
        {{"--size", "12"}, "zandoval-cli: --size needs a frame size such as 640x480, not \"12\"\n"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
    // No case may have begun writing an output.
    EXPECT_TRUE(outputEmpty());
}

// A LibAV folder whose libtiff lacks functions the engine calls ends the start-up with the
// loader's reason, before any file is read: not with a crash when a snapshot is first saved.
TEST_F(Cli, ALibAVFolderLackingAFunctionOfTheEngineIsRefusedAtStart)
{
    // A private program folder with the program, format.dat and a copy of every LibAV file, so the
    // program loads its libraries from there.
    const std::string folder = dir.path().toStdString() + "/program";
    fs::create_directories(folder + "/LibAV");
    fs::copy_file(ztest::programDir() + "/zandoval-cli", folder + "/zandoval-cli");
    fs::copy_file(ztest::programDir() + "/format.dat", folder + "/format.dat");
    for (const auto& e : fs::directory_iterator(ztest::programDir() + "/LibAV"))
        fs::copy_file(e.path(), folder + "/LibAV/" + e.path().filename().string());
    // Overwrites the copied libtiff with the library named by ZANDOVAL_TIFF_STANDIN.
    fs::copy_file(ZANDOVAL_TIFF_STANDIN, folder + "/LibAV/libtiff.so.6");

    // Both a dry run and a real run are tried, since a dry run must fail at start-up just the
    // same.
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "conversion");
        // --settings points at the temporary dir, which keeps the run's settings inside the test's
        // own folder.
        QStringList args{"--settings", dir.path(), "--profile", "MP3 Audio (*.mp3)", "--output", q(outDir)};
        if (dryRun)
            args << "--dry-run";
        QProcess p;
        p.start(q(folder + "/zandoval-cli"), args << q(clip));
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        const std::string err = p.readAllStandardError().toStdString();
        // The message must begin with the loader's reason and the LibAV folder path. The symbol
        // text checked next comes from the loader.
        EXPECT_EQ(err.rfind("zandoval-cli: cannot load the media libraries from " + folder + "/LibAV: The media engine " +
                                folder + "/LibAV/",
                            0),
                  0u)
            << err;
        EXPECT_NE(err.find("undefined symbol: TIFF"), std::string::npos) << err;
        // Exactly one newline: the whole refusal is a single line.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), "");
        EXPECT_TRUE(outputEmpty());
    }
}

TEST_F(Cli, AnUnwritableOutputFolderIsRefused)
{
    // The locked folder is owner read and execute only, so its owner cannot write into it.
    const std::string locked = outDir + "/locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    // Others gain read and execute on the temporary dir and the output folder, so an unprivileged
    // user can still reach the clip and the locked folder.
    fs::permissions(dir.path().toStdString(), fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    fs::permissions(outDir, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    QProcess p;
    // Permissions do not bind the superuser: then the program runs as nobody.
    if (::geteuid() == 0)
        p.setChildProcessModifier([] {
            // Status 99 marks a child that could not drop to that user, so the result is not
            // mistaken for the program's own exit code.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
        });
    start(p, {"--profile", "1", "--output", q(locked), q(clip)});
    // ran is false on a timeout or when the child could not change user.
    const bool ran = p.waitForFinished(60000) && p.exitCode() != 99;
    // Write permission is restored before any assertion can return early, so the temporary dir can
    // still be removed afterwards.
    fs::permissions(locked, fs::perms::owner_all);
    // Only a superuser run can fail to switch user; everywhere else a failure to run is a real
    // failure.
    if (!ran && ::geteuid() == 0)
        GTEST_SKIP() << "the program folder cannot be run as nobody here";
    ASSERT_TRUE(ran);
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_EQ(p.readAllStandardError().toStdString(),
              "zandoval-cli: cannot write to the output folder " + locked + "\n");
}

TEST_F(Cli, InterruptingARunLeavesNoOutputBehind)
{
    // Two long inputs, so the run is still converting the first when it is interrupted.
    const std::string longClip = Cli::longClip();
    QProcess p;
    start(p, {"--profile", "MP4 Video (H.264)", "--output", q(outDir), q(longClip), q(longClip)});
    p.setReadChannel(QProcess::StandardError);
    std::string err;
    // Reads standard error until the "[1/2]" progress of the first task shows, or until a 60 s
    // wait brings nothing.
    while (err.find("[1/2]") == std::string::npos && p.waitForReadyRead(60000))
        err += p.readAllStandardError().toStdString();
    ASSERT_NE(err.find("[1/2]"), std::string::npos) << err;
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    // Status 130, no finished name on standard output and an empty output folder: the interrupted
    // output was removed.
    EXPECT_EQ(p.exitCode(), 130);
    EXPECT_EQ(p.readAllStandardOutput().toStdString(), "");
    EXPECT_TRUE(outputEmpty());
}

// A WAV whose header claims one sample a second: its 1024 samples come as one packet that
// resamples into 17 minutes of sound. Progress shows as the packet is converted, not only once
// all of it is, and Ctrl+C ends the run with nothing left behind.
TEST_F(Cli, AWavClaimingOneSampleASecondShowsProgressAndStopsOnInterrupt)
{
    const std::string wav = dir.path().toStdString() + "/1hz.wav";
    // Writes a silent WAV whose header gives a rate of 1 sample per second.
    ztest::writeSilentWav(wav, 44 + 1024, 1);
    QProcess p;
    start(p, {"--profile", "MP3 Audio (*.mp3)", "--output", q(outDir), q(wav)});
    p.setReadChannel(QProcess::StandardError);
    // Matches a "[1/1]" progress line showing between 1% and 99%, so it can only match once
    // progress has moved and before the task has finished.
    const std::regex moving(R"(\[1/1\] +[1-9][0-9]?% )");
    std::string err;
    // Keeps reading standard error until a moving percentage appears, or a 60 s wait brings
    // nothing.
    while (!std::regex_search(err, moving) && p.waitForReadyRead(60000))
        err += p.readAllStandardError().toStdString();
    ASSERT_TRUE(std::regex_search(err, moving)) << err;
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 130);
    EXPECT_EQ(p.readAllStandardOutput().toStdString(), "");
    EXPECT_TRUE(outputEmpty());
}

// Everything a dry run would need made is left unmade: the default output folder, a settings
// folder named but missing; a settings "folder" that is a file is refused.
TEST_F(Cli, ADryRunCreatesNothing)
{
    // The fixture's temporary dir acts as the settings folder when --settings is not given, so
    // default outputs fall under root/Output.
    const std::string root = dir.path().toStdString();
    const std::string file = root + "/afile";
    ztest::writeFile(file, "x");
    struct Case {
        QStringList args;
        int status;
        std::string err;  // a part of the error output
        std::string output;  // the output name shown, or "" when refused
    } cases[] = {
        {{q(clip)}, 0, "", root + "/Output/clip_(new).mp4"},
        {{"--settings", q(root + "/new/settings"), q(clip)}, 0, "", root + "/new/settings/Output/clip_(new).mp4"},
        {{"--settings", q(file), q(clip)}, 2, "zandoval-cli: the settings folder " + file + " is not a folder\n", ""},
    };
    for (const Case& c : cases) {
        const Result r = run(QStringList{"--dry-run", "--profile", "MP4 Video (MPEG-4)"} + c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // An empty err part always matches, so only refused cases check their text.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (!c.output.empty()) {
            EXPECT_NE(r.out.find("output.FileName=" + c.output + "\n"), std::string::npos) << r.out;
        }
    }
    // Lists every name left anywhere under root. Only the test's own file, the fixture's clip and
    // its output folder may remain, so no Output or new folder was created.
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(root))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"afile", "clip.mp4", "out"}));
}

// An empty "OutputDir" means the default folder, and a settings file that cannot be read is
// named once and passed over.
TEST_F(Cli, SettingsFilesThatSayNothingOrCannotBeReadGiveTheDefaults)
{
    const std::string root = dir.path().toStdString();
    // An OutputDir key with an empty value must fall back to root/Output.
    ztest::writeFile(root + "/Setup.ini", "[Setup]\nOutputDir=\n");
    Result r = run({"--dry-run", "--profile", "MP4 Video (MPEG-4)", q(clip)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("output.FileName=" + root + "/Output/clip_(new).mp4\n"), std::string::npos) << r.out;

    // Binary bytes for Setup.ini and a folder named User.ini: neither can be read as settings.
    ztest::writeFile(root + "/Setup.ini", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe", 12));
    fs::create_directory(root + "/User.ini");
    r = run({"--dry-run", "--profile", "MP4 Video (MPEG-4)", q(clip)});
    EXPECT_EQ(r.status, 0) << r.err;
    // Each unreadable file gets one warning line naming it. The status stays 0 and the default
    // output folder is still used.
    EXPECT_EQ(r.err, "zandoval-cli: warning: " + root + "/Setup.ini is not a text file; its settings cannot be read\n"
                     "zandoval-cli: warning: " + root + "/User.ini is a folder, not a settings file\n");
    EXPECT_NE(r.out.find("output.FileName=" + root + "/Output/clip_(new).mp4\n"), std::string::npos) << r.out;
}

// The job line names its file as the option lines do: a line break in a name stays visible.
TEST_F(Cli, TheJobHeaderEscapesThePath)
{
    // A name holding a line break and a backslash. A raw line break would split the job header
    // into two output lines.
    const std::string odd = dir.path().toStdString() + "/two\nlines\\clip.mp4";
    fs::copy_file(clip, odd);
    const Result r = run({"--dry-run", "--profile", "MP4 Video (MPEG-4)", "--output", q(outDir), q(odd)});
    ASSERT_EQ(r.status, 0) << r.err;
    // The header and the input line both print the escaped form, so the path text in both must be
    // identical.
    EXPECT_EQ(r.outLines().at(0), "[job 1] " + EscapeJobText(odd));
    EXPECT_EQ(r.outLines().at(1), "input.FileName=" + EscapeJobText(odd));
}

// Each refused task says why in words, never with empty brackets.
TEST_F(Cli, EveryRefusedTaskSaysWhy)
{
    // A 0.4 s clip with no audio track, for the audio-profile refusal.
    const std::string silent = dir.path().toStdString() + "/silent.mp4";
    ztest::ClipSpec shape;
    shape.audio = false;
    shape.seconds = 0.4;
    ASSERT_TRUE(ztest::makeClip(silent, shape));
    // The clip's duration as printed by the probe. std::to_string also prints six decimals, so
    // later is duration + 0.5 in the same form.
    const std::string duration = ztest::probeValue(clip, "", "format=duration");  // seconds, 6 places
    ASSERT_FALSE(duration.empty());
    const std::string later = std::to_string(std::stod(duration) + 0.5);
    struct Case {
        QStringList args;
        std::string err;
    } cases[] = {
        {{"--profile", "MP3 Audio (*.mp3)", q(silent)},
         "zandoval-cli: " + silent + ": has no audio stream for the audio profile \"MP3 Audio (*.mp3)\"\n"},
        {{"--profile", "MP4 Video (MPEG-4)", "--clip", q(duration), q(later), q(clip)},
         "zandoval-cli: " + clip + ": the clip starts at the end of the file\n"},
        {{"--profile", "MP4 Video (MPEG-4)", "--clip", q(later), "100", q(clip)},
         "zandoval-cli: " + clip + ": the clip starts after the end of the file\n"},
        {{"--profile", "MP4 Video (MPEG-4)", "--size", "16384x16384", q(clip)}, ""},
    };
    for (const bool dry : {true, false}) {
        for (const Case& c : cases) {
            // Every case is run both as a dry run and for real, with the same expectations.
            const Result r = run(QStringList{"--output", q(outDir)} + (dry ? QStringList{"--dry-run"} : QStringList{}) + c.args);
            // Converting the huge frame is allowed; only a refusal is checked.
            if (c.err.empty() && r.status == 0)
                continue;  // the component took it after all
            EXPECT_EQ(r.status, 1) << r.err;
            if (!c.err.empty()) {
                EXPECT_EQ(r.err, c.err);
            }
            // Whatever the reason, the text must not hold an empty "()" and must carry a "name:
            // reason" colon.
            EXPECT_EQ(r.err.find("()"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(": "), std::string::npos) << r.err;
        }
    }
    EXPECT_TRUE(outputEmpty());
}

// A rate the encoder cannot take is changed; the dry run shows the rate used and both runs say so.
TEST_F(Cli, AnAdaptedSampleRateIsShownAndLogged)
{
    const std::string root = dir.path().toStdString();
    // User.ini in the settings folder is where user profiles are stored and read.
    IniFile user(root + "/User.ini");
    // A user profile from the AC-3 profile at 22050 Hz, which AC-3 cannot carry.
    const Result list = run({"--list-profiles"});
    std::string index;
    // The AC-3 profile's index is looked up from --list-profiles rather than fixed, so the test
    // follows any change in profile order.
    for (const std::string& line : list.outLines())
        if (line.find("\tAC3 Audio (*.ac3)") != std::string::npos)
            index = line.substr(0, line.find('\t'));
    ASSERT_FALSE(index.empty()) << list.out;
    // Section Save_1 defines a user profile "Low AC3" based on that index, asking for 22050 Hz.
    ASSERT_TRUE(user.WriteEntries({{"Save_1", "Index", index}, {"Save_1", "Name", "Low AC3"},
                                   {"Save_1", "Width", "0"}, {"Save_1", "Height", "0"},
                                   {"Save_1", "Sample_Rate", "22050"}, {"Save_1", "Channels", "2"},
                                   {"Save_1", "Audio_Bitrate", "128000"}, {"Save_1", "AudioEncoder", "ac3"}}));
    const std::string note = "zandoval-cli: warning: " + clip + ": The ac3 encoder takes no 22050 Hz: 32000 Hz used instead\n";
    const Result dry = run({"--dry-run", "--profile", "Low AC3", "--output", q(outDir), q(clip)});
    ASSERT_EQ(dry.status, 0) << dry.err;
    // The dry run prints the rate actually used, 32000, and warns once on standard error.
    EXPECT_NE(dry.out.find("\noutput.AudioSampleRate=32000\n"), std::string::npos) << dry.out;
    EXPECT_EQ(dry.err, note);
    EXPECT_TRUE(outputEmpty());

    const Result real = run({"--profile", "Low AC3", "--output", q(outDir), q(clip)});
    ASSERT_EQ(real.status, 0) << real.err;
    // The real run's standard error begins with the same warning before any progress, and the
    // probe confirms the file was written at 32000 Hz.
    EXPECT_EQ(real.err.rfind(note, 0), 0u) << real.err;
    EXPECT_EQ(ztest::probeValue(out("clip_(new).ac3"), "a:0", "stream=sample_rate"), "32000");
}

TEST_F(Cli, EffectsChangeThePictureButNotTheBarsAddedAroundIt)
{
    // The 160x120 clip fitted into 160x160: bars of 20 rows above and below the picture.
    const QStringList common{"--profile", "DivX Video (*.avi)", "--size", "160x160", "--video-bitrate", "3000",
                             "--output", q(outDir), q(clip)};
    // A plain conversion without effects, used as the baseline picture.
    const Result plain = run(common);
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The dry run must show the hook and effect settings. Contrast was never set, so it must not
    // appear at all.
    const Result dry = run(QStringList{"--dry-run", "--effect", "Brightness=-120", "--effect", "saturation=-255"} + common);
    ASSERT_EQ(dry.status, 0) << dry.err;
    for (const char* line : {"output.CustomHook=true", "task.EffectOn=true", "task.EffectWholeFrame=true",
                             "task.Brightness=-120", "task.Saturation=-255"})
        EXPECT_NE(dry.out.find(std::string("\n") + line + "\n"), std::string::npos) << line;
    EXPECT_EQ(dry.out.find("task.Contrast"), std::string::npos);
    const Result effects = run(QStringList{"--effect", "Brightness=-120", "--effect", "saturation=-255"} + common);
    ASSERT_EQ(effects.status, 0) << effects.err;
    ASSERT_EQ(plain.outLines().size(), 1u);
    ASSERT_EQ(effects.outLines().size(), 1u);

    // Both outputs decode their first picture as 160x160 grey values, one per pixel, which gives
    // 25600 values.
    const auto a = FirstPictureGrey(plain.outLines()[0], 160, 160);
    const auto b = FirstPictureGrey(effects.outLines()[0], 160, 160);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), 160u * 160u);
    // Darkened inside the picture (rows 20 to 139), away from its edges.
    EXPECT_GT(MeanOfRows(a, 160, 24, 136) - MeanOfRows(b, 160, 24, 136), 40);
    // The bars stay black in both: the effects work on the source picture, before the bars.
    EXPECT_LT(MeanOfRows(a, 160, 0, 18), 4);
    EXPECT_LT(MeanOfRows(b, 160, 0, 18), 4);
    EXPECT_LT(MeanOfRows(b, 160, 142, 160), 4);
}

TEST_F(Cli, EffectsNeedAPictureAndOldFilmItsTexture)
{
    // A 0.3 s clip with sound only.
    const std::string tone = dir.path().toStdString() + "/tone.wav";
    ztest::ClipSpec shape;
    shape.video = false;
    shape.seconds = 0.3;
    ASSERT_TRUE(ztest::makeClip(tone, shape));
    // Effects with an audio profile are a usage error (status 2), found before any conversion.
    const Result audio = run({"--profile", "MP3 Audio (*.mp3)", "--effect", "Blur=2", "--output", q(outDir), q(tone)});
    EXPECT_EQ(audio.status, 2);
    EXPECT_EQ(audio.err, "zandoval-cli: --effect does not apply to the audio profile \"MP3 Audio (*.mp3)\"\n");

    // A program folder without data/oldfilm.dat.
    const std::string folder = dir.path().toStdString() + "/program";
    fs::create_directories(folder);
    fs::copy_file(ztest::programDir() + "/zandoval-cli", folder + "/zandoval-cli");
    fs::copy_file(ztest::programDir() + "/format.dat", folder + "/format.dat");
    fs::create_directory_symlink(ztest::programDir() + "/LibAV", folder + "/LibAV");
    QProcess p;
    p.start(q(folder + "/zandoval-cli"), {"--settings", dir.path(), "--profile", "DivX Video (*.avi)",
                                          "--effect", "OldFilm=10", "--output", q(outDir), q(clip)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    // The missing texture is named with its full path and refused with status 2 before any output
    // is made.
    EXPECT_EQ(p.readAllStandardError().toStdString(),
              "zandoval-cli: the Old Film texture " + folder + "/data/oldfilm.dat cannot be opened; please reinstall\n");
    EXPECT_TRUE(outputEmpty());

    // With the texture in place the same run converts.
    const Result film = run({"--profile", "DivX Video (*.avi)", "--size", "160x120", "--effect", "OldFilm=10",
                             "--output", q(outDir), q(clip)});
    EXPECT_EQ(film.status, 0) << film.err;
}

}  // namespace

// Values that parse but cannot give the output the profile makes: each says so in plain words
// and ends with 1 (failed) or 2 (usage), never 0, and leaves no output behind.
TEST_F(Cli, OutputsThatWouldLackAStreamFailInPlainWords)
{
    // Each case pairs arguments with the expected status and a line that standard error must
    // contain. Progress lines may come before it, so the line is searched for rather than
    // compared.
    struct Case {
        QStringList args;
        int status;
        std::string err;  // a line of the error output; empty: only checked for no raw error
    } cases[] = {
        {{"--clip", "0.1", "0.101", q(clip)}, 1,
         "zandoval-cli: " + clip + ": the output has no pictures (is the clip shorter than one picture?)\n"},
        {{"--crop", "0", "0", "1", "1", q(clip)}, 2,
         "zandoval-cli: --crop needs a rectangle at least 2 pixels wide and 2 pixels high\n"},
        {{"--crop", "0", "0", "160", "1", q(clip)}, 2,
         "zandoval-cli: --crop needs a rectangle at least 2 pixels wide and 2 pixels high\n"},
        {{"--merge=", q(clip), q(clip)}, 2,
         "zandoval-cli: --merge=NAME needs a name after \"=\" (or --merge alone for \"Merged Item 1\")\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = run(QStringList{"--profile", "MP4 Video (MPEG-4)", "--output", q(outDir)} + c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (!c.err.empty()) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;  // after any progress lines
        }
        // No case may show the raw "Invalid argument" text. Standard output must be empty and no
        // output may be left.
        EXPECT_EQ(r.err.find("Invalid argument"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(outputEmpty());
    }
}
