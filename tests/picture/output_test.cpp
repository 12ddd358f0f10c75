// Runs graph-picture's command line against hostile paths, files, limits and
// faults, and checks each run whole: its status, its one line on standard
// error, what is left in its folder, and what the file that was there holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../files.h"
#include "../sanitizers.h"

namespace {

struct Outcome {
    std::string out;
    std::string err;
    int status;
};

const std::string older = "an older drawing\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to), at += to.size();
    return text;
}

// A folder for one test, removed with it. Scripts run in bash in its "work"
// folder, which holds the example's transcript as ex.txt and an older
// drawing as old.svg; PICTURE and GRAPH stand for the programs, and CAPTURE
// for one that runs a program with its standard output on a memfd.
class Folder {
    std::string dir = "/tmp/picture-output-XXXXXX";

public:
    Folder() {
        if (mkdtemp(dir.data()) == nullptr) return;
        // Open to all, so that a run as another user finds its way in.
        chmod(dir.c_str(), 0711);
        mkdir((dir + "/work").c_str(), 0777);
        chmod((dir + "/work").c_str(), 0777);
        run("echo 5 0 1 1 2 2 3 3 4 -1 -1 | GRAPH > ex.txt");
        writeFile(dir + "/work/old.svg", older);
    }
    ~Folder() { std::system(("rm -rf '" + dir + "'").c_str()); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string path(const std::string& name) const { return dir + "/work/" + name; }

    Outcome run(const std::string& script,
                const std::string& program = "'" PICTURE_PATH "'") const {
        const std::string text =
            replaced(replaced(replaced(script, "PICTURE", program), "GRAPH", "'" PROGRAM_PATH "'"),
                     "CAPTURE", "'" CAPTURE_PATH "'");
        writeFile(dir + "/script.sh", "cd '" + dir + "/work' || exit 99\n" + text + "\n");
        const int raw = std::system(("timeout 120 bash '" + dir + "/script.sh' < /dev/null > '" +
                                     dir + "/out' 2> '" + dir + "/err'")
                                        .c_str());
        return {readFile(dir + "/out"), readFile(dir + "/err"),
                WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
    }

    // The names in the work folder, hidden ones included.
    std::set<std::string> names() const {
        std::set<std::string> found;
        std::istringstream list(run("ls -A").out);
        for (std::string name; std::getline(list, name);) found.insert(name);
        return found;
    }
};

const char* const asNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";

// Why a mount of its own cannot be made here, or "".
std::string mountMissing() {
    const Folder folder;
    const Outcome run = folder.run("unshare -m mount -t tmpfs none .");
    return run.status == 0 ? "" : "cannot mount in a namespace of its own: " + run.err;
}

// Why a run as nobody cannot be made here, or "".
std::string nobodyMissing() {
    const Folder folder;
    const Outcome run = folder.run("PICTURE --help", asNobody + std::string("'" PICTURE_PATH "'"));
    return run.status == 0 ? "" : "cannot run graph-picture as nobody: " + run.err;
}

struct Case {
    const char* name;
    std::string setup;    // run first, as root
    std::string command;  // the run itself
    int status;
    std::string line;             // what standard error says, without its line feed; "" for nothing
    std::set<std::string> names;  // what the folder holds afterwards, besides ex.txt
    std::string probe{};          // run afterwards; its output must be `probed`
    std::string probed{};
    bool keepsOld = true;  // old.svg still holds the older drawing
    bool byNobody = false;
    bool lineStart = false;     // `line` is only how the line starts
    bool boundsMemory = false;  // uses ulimit -v, which the sanitizer's reservations exceed
    bool mounts = false;        // mounts, in a namespace of its own
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class OutputTest : public ::testing::TestWithParam<Case> {};

TEST_P(OutputTest, EndsAsItShouldAndLeavesWhatItShould) {
    const Case& c = GetParam();
    if (c.boundsMemory && underAddressSanitizer())
        GTEST_SKIP() << "the sanitizer's own reservations exceed any such limit";
    if (c.byNobody && !nobodyMissing().empty()) GTEST_SKIP() << nobodyMissing();
    if (c.mounts && !mountMissing().empty()) GTEST_SKIP() << mountMissing();
    const Folder folder;
    const Outcome setup = folder.run(c.setup);
    ASSERT_EQ(setup.status, 0) << setup.err;

    const Outcome run =
        folder.run(c.command, (c.byNobody ? asNobody : "") + std::string("'" PICTURE_PATH "'"));
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 2) {  // a usage error: the reason, then the usage
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.line);
        EXPECT_EQ(run.err.find("\nusage: graph-picture"), run.err.find('\n')) << run.err;
    } else if (c.lineStart) {
        EXPECT_EQ(run.err.rfind(c.line, 0), 0U) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    } else {
        EXPECT_EQ(run.err, c.line.empty() ? "" : c.line + "\n");
    }
    std::set<std::string> names = c.names;
    names.insert("ex.txt");
    EXPECT_EQ(folder.names(), names);
    if (c.keepsOld) {
        EXPECT_EQ(readFile(folder.path("old.svg")), older);
    }
    if (!c.probe.empty()) {
        EXPECT_EQ(folder.run(c.probe).out, c.probed);
    }
}

// The start of every drawing in the example, by format.
const char* const svgStart = "<?xml";
const char* const dotStart = "digraph before {";

// Two links that name each other.
const char* const loop = "ln -s loop2 loop1 && ln -s loop1 loop2";
// A transcript of 900,000 lone vertices: below the limit of DOT, above the
// memory that Graphviz has under ulimit -v 200000.
const char* const loneVertices = "echo 900000 -1 -1 | GRAPH > lone.txt";
// A signal-free file-size limit of 8 KB, which the example's page exceeds.
const char* const sizeLimit = "ulimit -f 8; ";
const std::string longName(256, 'x');
// Faults planted in fsync. The leak checker, where there is one, cannot run
// under a tracer.
const char* const underStrace =
    "ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 strace -o /dev/null -e trace=fsync ";

// A file system that cannot reserve room, as ext2, NFSv3 and FUSE ones.
const char* const withoutFallocate =
    "ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 strace -o /dev/null -e trace=fallocate "
    "-e inject=fallocate:error=EOPNOTSUPP ";
// An old drawing longer than the example's in DOT, under two names.
const char* const longTwice =
    "yes an older drawing | head -c 5000 > long.dot && ln long.dot other.dot";
// Whether other.dot holds the whole of the example's drawing in DOT.
const char* const wholeDot = "PICTURE -f dot ex.txt | cmp - other.dot && echo whole";

// A directory of 4,082 bytes, where a file's name still fits PATH_MAX.
const std::string longDirectory = [] {
    std::string name(200, 'd');
    while (name.size() + 201 < 4082) name += '/' + std::string(200, 'd');
    return name + '/' + std::string(4082 - name.size() - 1, 'e');
}();

const std::set<std::string> old{"old.svg"};

INSTANTIATE_TEST_SUITE_P(
    Picture, OutputTest,
    ::testing::Values(
        // Descriptors: written where they stand, so that >> appends.
        Case{"DevStdoutAppends",
             "echo before > all.dot",
             "PICTURE -f dot -o /dev/stdout ex.txt >> all.dot",
             0,
             "",
             {"old.svg", "all.dot"},
             "head -1 all.dot; grep -c digraph all.dot",
             "before\n2\n"},
        Case{"DevStderr",
             "echo before > all.dot",
             "PICTURE -f dot -o /dev/stderr ex.txt 2>> all.dot",
             0,
             "",
             {"old.svg", "all.dot"},
             "head -1 all.dot; grep -c digraph all.dot",
             "before\n2\n"},
        Case{"DevFdN",
             "echo before > all.dot",
             "PICTURE -f dot -o /dev/fd/3 ex.txt 3>> all.dot",
             0,
             "",
             {"old.svg", "all.dot"},
             "head -1 all.dot; grep -c digraph all.dot",
             "before\n2\n"},
        Case{"ProcSelfFdN",
             "echo before > all.dot",
             "PICTURE -f dot -o /proc/self/fd/3 ex.txt 3>> all.dot",
             0,
             "",
             {"old.svg", "all.dot"},
             "head -1 all.dot; grep -c digraph all.dot",
             "before\n2\n"},
        Case{"AClosedDescriptor", "", "PICTURE -o /dev/fd/7 ex.txt", 1,
             "graph-picture: cannot write /dev/fd/7: Bad file descriptor", old},
        // Links.
        Case{"ADanglingLinkMakesItsTarget",
             "ln -s made.svg link.svg",
             "PICTURE -o link.svg ex.txt",
             0,
             "",
             {"old.svg", "link.svg", "made.svg"},
             "readlink link.svg; head -c 5 made.svg",
             std::string("made.svg\n") + svgStart},
        Case{"ALinkLoopIsRefused",
             loop,
             "PICTURE -o loop1 ex.txt",
             1,
             "graph-picture: cannot write loop1: Too many levels of symbolic links",
             {"old.svg", "loop1", "loop2"},
             "readlink loop1 loop2",
             "loop2\nloop1\n"},
        // What a file is, kept.
        Case{"AFileNobodyMayNotWriteIsRefused", "chown nobody old.svg && chmod 444 old.svg",
             "PICTURE -o old.svg ex.txt", 1,
             "graph-picture: cannot write old.svg: Permission denied", old, "", "", true, true},
        Case{"AFileWithTwoNamesIsWrittenInPlace",
             "ln old.svg other.svg",
             "PICTURE -o old.svg ex.txt",
             0,
             "",
             {"old.svg", "other.svg"},
             "stat -c %h old.svg; head -c 5 other.svg",
             std::string("2\n") + svgStart,
             false},
        Case{"AnotherUsersFileKeepsItsOwnerAndGroup",
             "chown nobody:nogroup old.svg && chmod 640 old.svg", "PICTURE -o old.svg ex.txt", 0,
             "", old, "stat -c '%U:%G %a' old.svg; head -c 5 old.svg",
             std::string("nobody:nogroup 640\n") + svgStart, false},
        Case{"AFileNobodyMayWriteButNotOwnIsWrittenInPlace", "chmod 666 old.svg",
             "PICTURE -o old.svg ex.txt", 0, "", old,
             "stat -c '%U:%G %a' old.svg; head -c 5 old.svg",
             std::string("root:root 666\n") + svgStart, false, true},
        Case{"ASetIdFileNobodyMayWriteButNotOwnLosesItsBits", "chmod 6676 old.svg",
             "PICTURE -f dot -o old.svg ex.txt", 0, "", old,
             "stat -c '%U:%G %a' old.svg; head -c 16 old.svg",
             std::string("root:root 676\n") + dotStart, false, true},
        // A writer in the file's group leaves a set-group-id bit without
        // group execution where it is, and may not take it off.
        Case{"ASetIdBitTheWriterMayNotTakeOffKeepsTheOldFile",
             "chgrp nogroup old.svg && chmod 2666 old.svg", "PICTURE -o old.svg ex.txt", 1,
             "graph-picture: cannot write old.svg: Operation not permitted", old,
             "stat -c '%U:%G %a' old.svg", "root:nogroup 2666\n", true, true},
        Case{"SetIdBitsAreNotCarriedOver", "chmod 6755 old.svg", "PICTURE -o old.svg ex.txt", 0, "",
             old, "stat -c %a old.svg", "755\n", false},
        Case{"NorWrittenInPlace",
             "chmod 6755 old.svg && ln old.svg other.svg",
             "PICTURE -o old.svg ex.txt",
             0,
             "",
             {"old.svg", "other.svg"},
             "stat -c %a other.svg",
             "755\n",
             false},
        Case{"ANewFileFollowsTheUmask",
             "",
             "umask 022; PICTURE -o new.svg ex.txt",
             0,
             "",
             {"old.svg", "new.svg"},
             "stat -c %a new.svg",
             "644\n"},
        Case{"ANewFileFollowsAStricterUmask",
             "",
             "umask 077; PICTURE -o new.svg ex.txt",
             0,
             "",
             {"old.svg", "new.svg"},
             "stat -c %a new.svg",
             "600\n"},
        // A descriptor however it is spelled, and whatever its link says.
        Case{"AMemfdThroughDevSlashSlashStdout",
             "",
             "CAPTURE PICTURE -f dot -o /dev//stdout ex.txt > got.dot",
             0,
             "",
             {"old.svg", "got.dot"},
             "head -1 got.dot; ls / | grep -c memfd",
             dotStart + std::string("\n0\n")},
        Case{"ADeletedFileThroughDevDotStdout",
             "",
             "exec 3> gone.txt 4< gone.txt; rm gone.txt\n"
             "PICTURE -f dot -o /dev/./stdout ex.txt >&3 && cat <&4 > got.dot",
             0,
             "",
             {"old.svg", "got.dot"},
             "head -1 got.dot",
             dotStart + std::string("\n")},
        Case{"APipeThroughThreadSelf",
             "",
             "PICTURE -f dot -o //proc/thread-self//fd/1 ex.txt | cat > got.dot; exit "
             "${PIPESTATUS[0]}",
             0,
             "",
             {"old.svg", "got.dot"},
             "head -1 got.dot",
             dotStart + std::string("\n")},
        Case{"AnotherProgramsDescriptorOnADeletedFile",
             "",
             "exec 3> gone.txt 4< gone.txt; rm gone.txt\n"
             "PICTURE -f dot -o /proc/$$/fd/3 ex.txt && cat <&4 > got.dot",
             0,
             "",
             {"old.svg", "got.dot"},
             "head -1 got.dot",
             dotStart + std::string("\n")},
        // What a replaced file is besides its mode: its ACL and attributes.
        Case{
            "AnACLAndAttributesAreKept",
            "chmod 640 old.svg && setfacl -m u:nobody:rw old.svg && "
            "setfattr -n user.note -v kept old.svg",
            "PICTURE -o old.svg ex.txt", 0, "", old,
            "getfacl -cp old.svg; getfattr -n user.note --only-values old.svg; echo; "
            "head -c 5 old.svg",
            std::string("user::rw-\nuser:nobody:rw-\ngroup::r--\nmask::rw-\nother::---\n\nkept\n") +
                svgStart,
            false},
        Case{"ADirectorysDefaultACLIsNotGivenToAReplacedFile",
             "mkdir shared && cp old.svg shared/ && chmod 644 shared/old.svg && "
             "setfacl -d -m u:nobody:rw shared",
             "PICTURE -o shared/old.svg ex.txt",
             0,
             "",
             {"old.svg", "shared"},
             "getfacl -cp shared/old.svg; head -c 5 shared/old.svg",
             std::string("user::rw-\ngroup::r--\nother::r--\n\n") + svgStart},
        Case{"AnAttributeANewFileCannotHaveKeepsTheFileInPlace",
             "setfattr -n user.note -v kept old.svg && stat -c %i old.svg > ../inode",
             "ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 strace -o /dev/null -e trace=fsetxattr "
             "-e inject=fsetxattr:error=EOPNOTSUPP PICTURE -o old.svg ex.txt",
             0, "", old,
             "getfattr -n user.note --only-values old.svg; echo; stat -c %i old.svg | cmp - "
             "../inode && head -c 5 old.svg",
             std::string("kept\n") + svgStart, false},
        // What a mounted file is, as the shell's > sees it.
        Case{"AFileMountedOverAnother",
             "cp old.svg src.svg",
             "unshare -m bash -c \"mount --bind src.svg old.svg && PICTURE -o old.svg ex.txt\"",
             0,
             "",
             {"old.svg", "src.svg"},
             "head -c 5 src.svg",
             svgStart,
             true,
             false,
             false,
             false,
             true},
        Case{"ANameThatFitsOnlyJust",
             "mkdir -p " + longDirectory,
             "PICTURE -o " + longDirectory + "/ab.dot ex.txt",
             0,
             "",
             {"old.svg", std::string(200, 'd')},
             "head -1 " + longDirectory + "/ab.dot",
             dotStart + std::string("\n")},
        // The transcript being read is never the output.
        Case{"TheTranscriptAsOutput", "", "PICTURE -f svg -o ex.txt ex.txt", 1,
             "graph-picture: cannot write ex.txt: it is the transcript being read", old,
             "head -c 10 ex.txt", "Directed G"},
        Case{"TheTranscriptThroughALink",
             "ln -s ex.txt alias.txt",
             "PICTURE -f svg -o alias.txt ex.txt",
             1,
             "graph-picture: cannot write alias.txt: it is the transcript being read",
             {"old.svg", "alias.txt"},
             "head -c 10 ex.txt",
             "Directed G"},
        Case{"TheTranscriptOnStandardInput", "", "PICTURE -f svg -o ./ex.txt < ex.txt", 1,
             "graph-picture: cannot write ./ex.txt: it is the transcript being read", old,
             "head -c 10 ex.txt", "Directed G"},
        // Faults while writing: the old file stays, nothing is left aside.
        Case{"AFileSizeLimit", "", sizeLimit + std::string("PICTURE -f html -o old.svg ex.txt"), 1,
             "graph-picture: cannot write old.svg: File too large", old},
        Case{"AFileSizeLimitInPlace",
             "ln old.svg other.svg",
             sizeLimit + std::string("PICTURE -f html -o old.svg ex.txt"),
             1,
             "graph-picture: cannot write old.svg: File too large",
             {"old.svg", "other.svg"}},
        Case{"AFileSizeLimitOnStandardOutput",
             "",
             sizeLimit + std::string("PICTURE -f html ex.txt > page.html"),
             1,
             "graph-picture: cannot write standard output: File too large",
             {"old.svg", "page.html"},
             "stat -c %s page.html",
             "8192\n"},
        // In place, the old file or the whole new drawing, and never the
        // drawing's head over the old file's tail.
        Case{"ALongerFileWrittenInPlace",
             longTwice,
             "PICTURE -f dot -o long.dot ex.txt",
             0,
             "",
             {"old.svg", "long.dot", "other.dot"},
             wholeDot,
             "whole\n"},
        Case{
            "AFullDiskWithoutFallocateInPlace",
            "mkdir small && yes an older drawing | head -c 16000 > before.dot",
            "unshare -m bash -c \"mount -t tmpfs -o size=32k none small && cp before.dot small/ && "
            "ln small/before.dot small/other.dot && " +
                std::string(withoutFallocate) +
                "PICTURE -f html -o small/before.dot ex.txt; status=\\$?; "
                "cp small/other.dot after.dot; exit \\$status\"",
            1,
            "graph-picture: cannot write small/before.dot: No space left on device",
            {"old.svg", "small", "before.dot", "after.dot"},
            "cmp before.dot after.dot && echo kept",
            "kept\n",
            true,
            false,
            false,
            false,
            true},
        Case{"AHoleWithoutFallocateInPlace",
             "truncate -s 1M sparse.dot && ln sparse.dot other.dot",
             withoutFallocate + std::string("PICTURE -f dot -o sparse.dot ex.txt"),
             1,
             "graph-picture: cannot write sparse.dot in place: its file system cannot reserve room "
             "for the drawing, so it is left as it was",
             {"old.svg", "sparse.dot", "other.dot"},
             "stat -c %s other.dot; tr -d '\\0' < other.dot | wc -c",
             "1048576\n0\n"},
        // The first writer holds at its truncation, with its drawing written;
        // the second comes then, and must wait.
        Case{"TwoWritersInPlace",
             longTwice,
             std::string(underStrace) +
                 "-e trace=ftruncate -e inject=ftruncate:delay_enter=2000000 " +
                 "PICTURE -f html -o long.dot ex.txt &\n" +
                 "for i in $(seq 1000); do head -c 9 long.dot | grep -q DOCTYPE && break; sleep "
                 "0.01; done\n" +
                 "PICTURE -f dot -o long.dot ex.txt && wait $!",
             0,
             "",
             {"old.svg", "long.dot", "other.dot"},
             wholeDot,
             "whole\n"},
        Case{"AFailingFsync", "",
             underStrace + std::string("-e inject=fsync:error=EIO PICTURE -o old.svg ex.txt"), 1,
             "graph-picture: cannot write old.svg: Input/output error", old},
        Case{"OutOfMemoryInGraphviz",
             loneVertices,
             "ulimit -v 200000; PICTURE -f dot -o old.svg lone.txt",
             1,
             "graph-picture: out of memory drawing the graph; nothing was written",
             {"old.svg", "lone.txt"},
             "",
             "",
             true,
             false,
             false,
             true},
        Case{"OutOfMemoryReading",
             "echo 1000000 0 1 -1 -1 | GRAPH > million.txt",
             "ulimit -v 30000; PICTURE -f dot -o old.svg million.txt",
             1,
             "graph-picture: out of memory",
             {"old.svg", "million.txt"},
             "",
             "",
             true,
             false,
             true,
             true},
        // The transcript's path.
        Case{"ATranscriptInALinkLoop",
             loop,
             "PICTURE -o old.svg loop1",
             1,
             "graph-picture: cannot read loop1: Too many levels of symbolic links",
             {"old.svg", "loop1", "loop2"}},
        Case{"ATranscriptNameTooLong", "", "PICTURE -o old.svg " + longName, 1,
             "graph-picture: cannot read " + longName + ": File name too long", old},
        Case{"ATranscriptInADirectoryWithoutSearch",
             "mkdir locked && cp ex.txt locked/ && chmod 666 locked",
             "PICTURE -o old.svg locked/ex.txt",
             1,
             "graph-picture: cannot read locked/ex.txt: Permission denied",
             {"old.svg", "locked"},
             "",
             "",
             true,
             true},
        // Names said in one line.
        Case{"ALineFeedInATranscriptsName", "", "PICTURE $'a\\nb\\x01\\\\.txt'", 1,
             "graph-picture: cannot read a\\nb\\x01\\\\.txt: No such file or directory", old},
        Case{
            "C1ControlsInAName", "", "PICTURE -o $'no/\\x9b\\xc2\\x9b\\xc5\\x9b.svg' ex.txt", 1,
            "graph-picture: cannot write no/\\x9b\\xc2\\x9b\xc5\x9b.svg: No such file or directory",
            old},
        Case{"BidiControlsInAName", "",
             "PICTURE -o $'no/\\xe2\\x80\\xae\\xe2\\x81\\xa7\\xe2\\x80\\x8f.svg' ex.txt", 1,
             "graph-picture: cannot write no/\\xe2\\x80\\xae\\xe2\\x81\\xa7\\xe2\\x80\\x8f.svg: No "
             "such file or directory",
             old},
        Case{"AMessagePastTheFileSizeLimit",
             "",
             "ulimit -f 0; PICTURE -o no/g.svg ex.txt 2> err.txt",
             1,
             "",
             {"old.svg", "err.txt"}},
        Case{"ATabInAnOutputName", "", "PICTURE -o $'no/a\\tb.svg' ex.txt", 1,
             "graph-picture: cannot write no/a\\tb.svg: No such file or directory", old},
        // The command line.
        Case{"GvIsDot",
             "",
             "PICTURE -o g.gv ex.txt",
             0,
             "",
             {"old.svg", "g.gv"},
             "head -1 g.gv",
             dotStart + std::string("\n")},
        Case{"HtmIsHtml",
             "",
             "PICTURE -o g.htm ex.txt",
             0,
             "",
             {"old.svg", "g.htm"},
             "head -1 g.htm",
             "<!DOCTYPE html>\n"},
        Case{"AnExtensionInCapitals",
             "",
             "PICTURE -o G.SVG ex.txt",
             0,
             "",
             {"old.svg", "G.SVG"},
             "head -c 5 G.SVG",
             svgStart},
        Case{"DoubleDashEndsTheOptions",
             "cp ex.txt ./-f",
             "PICTURE -o g.dot -- -f",
             0,
             "",
             {"old.svg", "-f", "g.dot"},
             "head -1 g.dot",
             dotStart + std::string("\n")},
        Case{"OptionsAfterTheTranscript",
             "",
             "PICTURE ex.txt -o g.dot",
             0,
             "",
             {"old.svg", "g.dot"},
             "head -1 g.dot",
             dotStart + std::string("\n")},
        Case{"AResolution",
             "",
             "PICTURE -r 36 -o g.png ex.txt",
             0,
             "",
             {"old.svg", "g.png"},
             "head -c 4 g.png | tail -c 3",
             "PNG"},
        Case{"AResolutionTooLow", "", "PICTURE -r 35 -o g.png ex.txt", 2,
             "graph-picture: option -r needs a resolution from 36 to 1200 dots per inch, not 35",
             old},
        Case{"AResolutionTooHigh", "", "PICTURE -r 1201 -o g.png ex.txt", 2,
             "graph-picture: option -r needs a resolution from 36 to 1200 dots per inch, not 1201",
             old},
        Case{"AResolutionThatIsNoNumber", "", "PICTURE -r 96dpi -o g.png ex.txt", 2,
             "graph-picture: option -r needs a resolution from 36 to 1200 dots per inch, not 96dpi",
             old},
        Case{"AnOptionWithoutItsValue", "", "PICTURE ex.txt -r", 2,
             "graph-picture: option -r needs a value", old},
        Case{"AnUnknownLongOption", "", "PICTURE --verbose ex.txt", 2,
             "graph-picture: unknown option --verbose", old},
        Case{"AnUnknownFormatNamedInOneLine", "", "PICTURE -f $'s\\nvg' ex.txt", 2,
             "graph-picture: unknown format s\\nvg", old}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A signal while the drawing is written beside the old file: strace holds
// the write at fsync, the program then has the file aside open, and the
// signal is sent. Whatever it is, nothing is left of the file aside. Where
// the file system makes unnamed files, the file aside has no name, and even
// SIGKILL leaves nothing; elsewhere it has one, which the signal removes.
struct Interruption {
    int signal;
    bool named;  // on a file system that cannot make unnamed files
};

void PrintTo(const Interruption& i, std::ostream* os) {
    *os << sigabbrev_np(i.signal) << (i.named ? " named" : "");
}

class SignalTest : public ::testing::TestWithParam<Interruption> {};

TEST_P(SignalTest, RemovesTheFileAsideAndEndsByTheSignal) {
    const Folder folder;
    const Interruption interruption = GetParam();
    if (!interruption.named) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
        const int unnamed = open(folder.path("").c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (unnamed < 0) GTEST_SKIP() << "this file system makes no unnamed files";
        close(unnamed);
    }
    const std::string run = "sh -c 'echo $$ > ../WHO; exec PICTURE -o OUT ex.txt'";
    // The file system without unnamed files: the program's open() of one,
    // counted in a run beforehand, fails as it would there.
    const std::string named =
        "ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 strace -o ../openings -e trace=openat " +
        replaced(replaced(run, "WHO", "dry"), "OUT", "dry.svg") + "; rm dry.svg\n" +
        "n=$(grep openat ../openings | grep -n O_TMPFILE | cut -d: -f1)\n";
    // Job control, so that the program does not start with SIGINT ignored;
    // no core file from those signals that would leave one.
    const std::string script =
        std::string("set -m; ulimit -c 0\n") + (interruption.named ? named : "") + underStrace +
        "-e inject=fsync:delay_enter=2000000 " +
        (interruption.named ? "-e trace=fsync,openat -e inject=openat:error=EOPNOTSUPP:when=$n "
                            : "") +
        replaced(replaced(run, "WHO", "pid"), "OUT", "old.svg") + " &\n" +
        "for i in $(seq 1000); do readlink /proc/$(cat ../pid)/fd/* | grep -q \"^$PWD/" +
        (interruption.named ? "\\.graph-picture-" : "#") + "\" && break; sleep 0.01; done\n" +
        "kill -" + std::to_string(interruption.signal) + " $(cat ../pid)\n" + "wait $!\n";
    const Outcome ran = folder.run(script);
    EXPECT_EQ(ran.status, 128 + interruption.signal) << ran.err;
    EXPECT_EQ(folder.names(), (std::set<std::string>{"ex.txt", "old.svg"}));
    EXPECT_EQ(readFile(folder.path("old.svg")), older);
}

// Every signal that ends a program and can be caught, but those of its own
// faults, each with and without unnamed files.
std::vector<Interruption> interruptions() {
    std::vector<Interruption> all;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                             SIGVTALRM, SIGPROF, SIGPIPE})
        all.insert(all.end(), {{signal, false}, {signal, true}});
    all.push_back({SIGKILL, false});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Picture, SignalTest, ::testing::ValuesIn(interruptions()),
                         [](const ::testing::TestParamInfo<Interruption>& info) {
                             return std::string(sigabbrev_np(info.param.signal)) +
                                    (info.param.named ? "Named" : "");
                         });

// A signal while a file with two names is written in place: strace holds
// the program as its write returns, over a file longer than its drawing and
// before the truncation, and the signal is sent. It waits until the file is the whole
// new drawing, then ends the program.
class InPlaceSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(InPlaceSignalTest, WaitsForTheWholeDrawingThenEndsByTheSignal) {
    const Folder folder;
    const int signal = GetParam();
    ASSERT_EQ(folder.run(longTwice).status, 0);
    const std::string script =
        std::string("set -m; ulimit -c 0\n") + underStrace +
        "-e trace=write -e inject=write:delay_exit=2000000 " +
        "sh -c 'echo $$ > ../pid; exec PICTURE -f dot -o long.dot ex.txt' &\n" +
        "for i in $(seq 1000); do head -c 7 long.dot | grep -q digraph && break; sleep 0.01; "
        "done\n" +
        "kill -" + std::to_string(signal) + " $(cat ../pid)\n" + "wait $!\n";
    const Outcome run = folder.run(script);
    EXPECT_EQ(run.status, 128 + signal) << run.err;
    EXPECT_EQ(folder.run(wholeDot).out, "whole\n");
}

INSTANTIATE_TEST_SUITE_P(Picture, InPlaceSignalTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM,
                                           SIGPIPE),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
