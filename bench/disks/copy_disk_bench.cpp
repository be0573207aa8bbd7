// copy_disk against `cp -r` of the same files into an empty directory, in one run.
//
//   copy_disk_bench [WORKDIR [FILES [MEGABYTES [ROUNDS]]]]
//
// Builds a disk of FILES files (2000) holding MEGABYTES MiB (200) in all and copies it ROUNDS
// times (5) each way into fresh directories on the same file system, the two ways taking turns.
// The source is read once beforehand so both copy from the page cache; after each round the
// copies are deleted and the file system synced, outside the timing. Two disks are measured:
// one whose files are all named by the data list (so they all go into one directory), and one
// whose files are dealt out over the lists of all seven rows of an installation's table.
// A third measure is an update: the same data-row disk copied over an installation that
// already holds every file (and `cp -r` over a copy that holds them), the old files put in
// place outside the timing. Prints the median and best times and the ratio of the medians
// (the goals: at most 1.3 for the update, 1.5 for a copy into empty directories).
#include <kvt/installer_disks/disk_copy.h>
#include <kvt/installer_disks/disk_set.h>

#include <kvt/kernel.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class CountingUi : public kvt::installer::DiskUi {
  public:
    int copied = 0, errors = 0;
    void set_text(int control, const std::string& text) override {
        if (control == kvt::installer::file_line && text.rfind("Error", 0) == 0) ++errors;
    }
    void set_bar_range(unsigned) override {}
    void set_bar_pos(unsigned) override {}
    void delta_pos(unsigned delta) override { copied += static_cast<int>(delta); }
    void begin_wait() override {}
    void end_wait() override {}
    void show_message(const std::string& text) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
};

// File sizes that vary as a disk's do (a few large programs, many small data files) and add
// up to `total` exactly.
std::vector<std::size_t> file_sizes(int files, std::size_t total) {
    std::mt19937_64 rng(2000);
    std::lognormal_distribution<double> shape(0.0, 1.0);
    std::vector<double> weights(static_cast<std::size_t>(files));
    double sum = 0;
    for (auto& w : weights) sum += (w = shape(rng));
    std::vector<std::size_t> sizes;
    std::size_t given = 0;
    for (double w : weights)
        given += sizes.emplace_back(static_cast<std::size_t>(w / sum * static_cast<double>(total)));
    sizes.back() += total - given;
    return sizes;
}

const kvt::installer::DirectoryTable installation_dirs = {
    "C:\\WINDOWS", "C:\\VORTANE",       "C:\\VORTANE\\DATA", "C:\\VORTANE",
    "C:\\BIN",     "C:\\VORTANE\\DATA", "C:\\VORTANE\\SYS"};

// With `spread`, file i is named by the list of row i % 7; otherwise every file by the data list.
void make_disk(const fs::path& disk, const std::vector<std::size_t>& sizes, bool spread) {
    fs::create_directories(disk);
    std::vector<std::ofstream> lists;
    for (int row = 0; row < kvt::installer::directory_rows; ++row)
        lists.emplace_back(disk / kvt::installer::list_file_name(row, 1), std::ios::binary);
    std::mt19937_64 rng(7);
    std::vector<std::uint64_t> block(1 << 14);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "F%04zu.DAT", i);
        lists[spread ? i % lists.size() : kvt::installer::data_row] << name << "\r\n";
        std::ofstream out(disk / name, std::ios::binary);
        for (std::size_t left = sizes[i]; left > 0;) {
            for (auto& word : block) word = rng();
            std::size_t n = std::min(left, block.size() * sizeof(block[0]));
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
            left -= n;
        }
    }
}

void read_through(const fs::path& disk) {
    std::vector<char> buffer(1 << 20);
    for (const auto& entry : fs::directory_iterator(disk)) {
        std::ifstream in(entry.path(), std::ios::binary);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) ||
               in.gcount() > 0) {
        }
    }
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void run_cp(const fs::path& disk, const fs::path& target) {
    std::string from = (disk / ".").string(), to = target.string();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("cp", "cp", "-r", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// What an update finds: every file of the disk already in its place.
void install_old_files(const fs::path& disk, const fs::path& drive_c, const fs::path& cp_target) {
    fs::create_directories(drive_c / "VORTANE" / "DATA");
    fs::create_directories(cp_target);
    run_cp(disk, drive_c / "VORTANE" / "DATA");
    run_cp(disk, cp_target);
}

double time_copy_disk(const fs::path& disk, const fs::path& drive_c, int files) {
    fs::create_directories(drive_c);
    kvt::reset_machine();
    kvt::set_drive('A', disk);
    kvt::set_drive('C', drive_c);
    CountingUi ui;
    auto start = Clock::now();
    int result =
        kvt::installer::copy_disk("A:", 1, kvt::installer::install_rows,
                                  static_cast<unsigned>(files), false, installation_dirs, ui);
    double took = seconds_since(start);
    if (result != 1 || ui.copied != files || ui.errors != 0) {
        std::fprintf(stderr, "copy_disk failed: result %d, %d copied, %d errors\n", result,
                     ui.copied, ui.errors);
        std::exit(1);
    }
    return took;
}

double time_cp(const fs::path& disk, const fs::path& target) {
    fs::create_directories(target);
    std::string from = (disk / ".").string(), to = target.string();
    auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("cp", "cp", "-r", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    double took = seconds_since(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cp -r failed\n");
        std::exit(1);
    }
    return took;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Figures {
    double ours, cp;
};

Figures measure(const fs::path& work, const std::vector<std::size_t>& sizes, bool spread,
                int rounds, bool update = false) {
    const fs::path disk = work / "disk";
    fs::remove_all(disk);
    make_disk(disk, sizes, spread);
    read_through(disk);
    ::sync();
    const int files = static_cast<int>(sizes.size());
    std::vector<double> ours, cp;
    std::printf("%s:\n", update   ? "update: every file of the data row replaced"
                         : spread ? "files dealt out over the seven rows"
                                  : "every file in the data row");
    for (int round = 0; round < rounds; ++round) {
        fs::path c = work / "c", target = work / "cp";
        if (update) {
            install_old_files(disk, c, target);
            ::sync();
        }
        if (round % 2 == 0) {
            ours.push_back(time_copy_disk(disk, c, files));
            cp.push_back(time_cp(disk, target));
        } else {
            cp.push_back(time_cp(disk, target));
            ours.push_back(time_copy_disk(disk, c, files));
        }
        std::printf("  round %d: copy_disk %.3f s, cp -r %.3f s\n", round + 1, ours.back(),
                    cp.back());
        fs::remove_all(c);
        fs::remove_all(target);
        ::sync();
    }
    Figures f{median(ours), median(cp)};
    std::printf("  copy_disk: median %.3f s, best %.3f s\n", f.ours,
                *std::min_element(ours.begin(), ours.end()));
    std::printf("  cp -r:     median %.3f s, best %.3f s\n", f.cp,
                *std::min_element(cp.begin(), cp.end()));
    std::printf("  ratio of medians: %.2f (goal: at most %s)\n", f.ours / f.cp,
                update ? "1.30" : "1.50");
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path work =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kvt-copy-disk-bench";
    int files = argc > 2 ? std::atoi(argv[2]) : 2000;
    std::size_t megabytes = argc > 3 ? static_cast<std::size_t>(std::atoll(argv[3])) : 200;
    int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
    if (files < 1 || megabytes < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: copy_disk_bench [WORKDIR [FILES [MEGABYTES [ROUNDS]]]]\n");
        return 2;
    }
    fs::remove_all(work);
    fs::create_directories(work);
    ::setenv("KVT_HOME", (work / "home").c_str(), 1);
    std::printf("%d files, %zu MiB, %d rounds each\n", files, megabytes, rounds);
    const auto sizes = file_sizes(files, megabytes << 20);
    measure(work, sizes, false, rounds);
    measure(work, sizes, true, rounds);
    measure(work, sizes, false, rounds, true);
    fs::remove_all(work);
    return 0;
}
