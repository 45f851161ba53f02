// The device key pair and the session file: layout, protected values, damaged and foreign files,
// and a writer that dies halfway.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "service/base64.h"
#include "service/session.h"
#include "support/scoped_config_home.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

class SessionFile : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on to save or remove
    // files when its private configuration folder could not be made.
    void SetUp() override { ASSERT_TRUE(home_.made()); }

    fs::path file() const { return dir_ / "session.json"; }

    // Gives the raw bytes, with no newline translation, so that comparisons are exact. A file that
    // can't be opened reads as an empty string.
    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Puts text in the session file's place without going through save_session, replacing what was
    // there. The folder is made first because a test may write before the program has created it.
    // The stream is a temporary, so the file is flushed and closed before the function returns.
    void write(const std::string& text) const {
        fs::create_directories(dir_);
        std::ofstream(file(), std::ios::binary) << text;
    }

    static Session sample() {
        return Session{"1234567890123456", "token-1", "cHJpdmF0ZQ==", "pub=", 42, "brisk otter", "10.64.0.3",
                       "fc00::3", std::nullopt};
    }

    // The 4096-character name takes the file far past the 200-byte limit used below, and makes the
    // record differ from sample(), so a test can tell which of the two survived.
    static Session longer_sample() {
        Session longer = sample();
        longer.device_name = std::string(4096, 'n');
        return longer;
    }

    // A save of `session` in a child that dies while it writes: files may not grow past 200
    // bytes there, so the write kills the writer.
    static void kill_a_save_halfway(const Session& session) {
        // The limit and the signal must hit a separate process, since either would otherwise
        // affect the test runner itself. The fatal assertions merely return from this helper, so
        // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop their own test as well.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Writing beyond this limit raises SIGXFSZ, whose default action ends the process. No
            // destructor or cleanup code runs, so whatever has been written by then stays on disk.
            const rlimit limit{200, 200};
            setrlimit(RLIMIT_FSIZE, &limit);
            save_session(session);
            // Reached if the save did not die. Using _exit keeps the child from running the rest
            // of the tests or the parent's exit handlers, and its normal exit makes the
            // WIFSIGNALED check in the parent fail.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was expected to die while writing";
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    }

    // Must stay the first of these members: root_ refers into it and dir_ is computed from it, and
    // members are initialised in the order they are declared.
    const test::ScopedConfigHome home_{"ostrel-session"};
    const fs::path& root_ = home_.folder();
    const fs::path dir_ = home_.config_dir();
};

// A key of 32 bytes takes 44 Base64 characters: eleven groups of four, the last one padded. The
// public key is not compared with a stored value but computed again from the private key, which
// proves that the two halves belong together.
TEST(KeyPair, FreshX25519PairInBase64) {
    auto a = new_key_pair();
    auto b = new_key_pair();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->private_key, b->private_key);
    for (const KeyPair* pair : {&*a, &*b}) {
        ASSERT_EQ(pair->private_key.view().size(), 44u);
        ASSERT_EQ(pair->public_key.size(), 44u);
        const auto secret = base64_decode(pair->private_key.view());
        ASSERT_TRUE(secret);
        ASSERT_EQ(secret->size(), 32u);
        unsigned char expected[32];
        ASSERT_EQ(crypto_scalarmult_base(expected, secret->data()), 0);
        EXPECT_EQ(*base64_decode(pair->public_key), std::vector<std::uint8_t>(expected, expected + 32));
    }
}

// Random pairs have no fixed expected result, so this test checks the means used to judge them,
// the Base64 functions and the scalar multiplication, against known values.
TEST(KeyPair, MatchesTheX25519TestVector) {
    // RFC 7748, section 6.1: Alice's private key and public key.
    const std::string secret = "dwfdEzIKpN08UxAdMmUyMz8GB5lxoQdroFr5aF10XLh=";
    unsigned char public_key[32];
    // The decoded bytes are a temporary that lives until the end of this statement, long enough
    // for the call that reads them through the pointer.
    crypto_scalarmult_base(public_key, base64_decode(secret)->data());
    EXPECT_EQ(base64_encode(public_key), "hSDwCYkwp1R0i33ctD73Wg2/Og0mOBr066SpjqqbTmo=");
}

TEST_F(SessionFile, WritesTheFixedLayoutAndReadsItBack) {
    Session s = sample();
    ASSERT_TRUE(save_session(s));
    const std::string text = read(file());
    EXPECT_EQ(text.substr(0, 2), "{\n");
    EXPECT_EQ(text.back(), '}');
    std::vector<std::string> lines;
    // Splits at line feeds and keeps the last line, which has no line feed after it. For "{\n}"
    // the first round takes "{" and moves start to 2; the second finds no line feed, sets end to
    // the size 3 and takes "}"; start is then 4 and the loop ends.
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    // An opening brace, nine members and a closing brace, each on its own line.
    ASSERT_EQ(lines.size(), 11u);
    const char* keys[] = {"account_number", "token", "private_key"};
    for (int i = 0; i < 3; ++i) {
        // Searching backwards from position 0 can match at the very start of the line alone, so
        // this is a prefix test covering indentation, key and marker. The next check makes sure
        // that the plain value does not appear elsewhere on the line.
        EXPECT_EQ(lines[1 + i].rfind(std::string("  \"") + keys[i] + "\": \"protected:", 0), 0u) << lines[1 + i];
        EXPECT_EQ(lines[1 + i].find((i == 0 ? s.account_number : i == 1 ? s.token : s.private_key).str()), std::string::npos);
    }
    EXPECT_EQ(lines[4], "  \"public_key\": \"pub=\",");
    EXPECT_EQ(lines[5], "  \"device_id\": 42,");
    EXPECT_EQ(lines[6], "  \"device_name\": \"brisk otter\",");
    EXPECT_EQ(lines[7], "  \"tunnel_ip\": \"10.64.0.3\",");
    EXPECT_EQ(lines[8], "  \"tunnel_ip6\": \"fc00::3\",");
    // An unset exit is written as null and not left out, so the layout keeps its eleven lines.
    EXPECT_EQ(lines[9], "  \"exit_id\": null");
    EXPECT_EQ(lines[10], "}");
    EXPECT_EQ(load_session(), s);

    s.exit_id = 7;
    // Covers the escaping rules: quotes, backslash and the control character must be escaped,
    // while the slash and the non-ASCII letter are written as they are. The hexadecimal escape
    // ends at the slash, which is not a hexadecimal digit.
    s.device_name = "say \"hi\"\\\x01/é";
    ASSERT_TRUE(save_session(s));
    const std::string again = read(file());
    EXPECT_NE(again.find("  \"device_name\": \"say \\\"hi\\\"\\\\\\u0001/é\",\n"), std::string::npos) << again;
    EXPECT_NE(again.find("  \"exit_id\": 7\n}"), std::string::npos);
    EXPECT_EQ(load_session(), s);
    EXPECT_EQ(fs::status(dir_ / "data-protection.key").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SessionFile, PlainValuesAreReadAndProtectedAtTheNextSave) {
    // Values without the protected: marker are taken as plain text. The unknown member is ignored
    // on loading and so is gone after the next save, which writes just the known fields.
    write(R"({"account_number":"1234567890123456","token":"token-1","private_key":"cHJpdmF0ZQ==","public_key":"pub=",)"
          R"("device_id":42,"device_name":"brisk otter","tunnel_ip":"10.64.0.3","tunnel_ip6":"fc00::3","later":{"x":[]}})");
    auto loaded = load_session();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, sample());
    ASSERT_TRUE(save_session(*loaded));
    const std::string text = read(file());
    EXPECT_EQ(text.find("token-1"), std::string::npos);
    EXPECT_EQ(text.find("later"), std::string::npos);
    EXPECT_EQ(load_session(), sample());
}

TEST_F(SessionFile, PositionalFormLoads) {
    write(R"(["1234567890123456","token-1","cHJpdmF0ZQ==","pub=",42,"brisk otter","10.64.0.3","fc00::3",null])");
    EXPECT_EQ(load_session(), sample());
}

TEST_F(SessionFile, DamagedFilesGiveNoSession) {
    // Leaves out device_id, so that each case built on it can supply that key in a good or a bad
    // form.
    const std::string keys = R"("account_number":"1","token":"t","private_key":"p","public_key":"k",)"
                             R"("device_name":"d","tunnel_ip":"i","tunnel_ip6":"j")";
    const std::string cases[] = {
        "",
        "\xEF\xBB\xBF{" + keys + R"(,"device_id":1})",
        "{" + keys + R"(,"device_id":"1"})",
        "{" + keys + R"(,"device_id":1,"exit_id":1.5})",
        "{" + keys + R"(,"device_id":1,"token":"u"})",
        R"({"account_number":"1","private_key":"p","public_key":"k","device_id":1,"device_name":"d","tunnel_ip":"i","tunnel_ip6":"j"})",
        "{" + keys + R"(,"device_id":1,"device_name":"\xff"})",
        "{" + keys + R"(,"device_id":1})" + "\xff",
        "{" + keys + R"(,"device_id":1} {})",
    };
    // Comparing the bytes after each attempt shows that a failed load neither deletes nor rewrites
    // the file, leaving its contents available to the user.
    for (const std::string& text : cases) {
        write(text);
        EXPECT_FALSE(load_session()) << text;
        EXPECT_EQ(read(file()), text) << "a file that cannot be read is left as it is";
    }
    // The counterpart to the failures: the same keys with a proper device_id do load, so the cases
    // built on them fail through what each one adds.
    write("{" + keys + R"(,"device_id":1})");
    EXPECT_TRUE(load_session());
}

// Whatever stands in the file's place, loading returns at once with no session and leaves it.
TEST_F(SessionFile, AnythingButARegularFileGivesNoSession) {
    // A real, loadable session is moved aside to be the target of the link case. The link
    // therefore has to be refused for being a link, not for what it leads to.
    ASSERT_TRUE(save_session(sample()));
    const fs::path elsewhere = root_ / "elsewhere.json";
    fs::rename(file(), elsewhere);
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(file()); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); }},
        {"a link to a session", [&] { fs::create_symlink(elsewhere, file()); }},
        {"a socket",
         [&] {
             // Binding creates the entry in the folder, and that entry remains after the
             // descriptor is closed, so there is something for the loader to meet.
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", file().c_str());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
             ::close(fd);
         }},
    };
    // The FIFO has no writer, so an ordinary blocking open for reading would hang the test here.
    // The existence check uses symlink_status to look at the entry itself and not at what a link
    // leads to.
    for (const auto& c : cases) {
        c.make();
        EXPECT_FALSE(load_session()) << c.what;
        EXPECT_TRUE(fs::exists(fs::symlink_status(file()))) << c.what << " is left as it is";
        fs::remove(file());
    }
    fs::rename(elsewhere, file());
    EXPECT_EQ(load_session(), sample());
}

// Links planted at the file's name or at any name beside it are never written through, and the
// files and folders are the owner's only.
TEST_F(SessionFile, SavingNeverWritesThroughALinkAndKeepsTheFilesPrivate) {
    // Under this mask, ordinary creation modes would give 0644 files and 0755 folders, so the 0600
    // and 0700 expected below can't come from the surroundings. The mask belongs to the whole
    // process and is put back at the end.
    const mode_t old_mask = ::umask(022);
    // Called for its side effect as well: loading creates the configuration folder, which must
    // exist before links can be planted in it.
    EXPECT_FALSE(load_session());
    const fs::path target = root_ / "target";
    std::ofstream(target) << "untouched";
    fs::create_symlink(target, file());
    fs::create_symlink(target, dir_ / "session.json.tmp");
    ASSERT_TRUE(save_session(sample()));
    EXPECT_EQ(read(target), "untouched");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file()))) << "the link was replaced by the file";
    EXPECT_EQ(load_session(), sample());

    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const fs::path& folder : {root_ / "OstrelVPN", root_ / "OstrelVPN" / "ostrel", dir_}) {
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    // A folder left wider by an earlier version is narrowed.
    fs::permissions(dir_, fs::perms(0755));
    ASSERT_TRUE(save_session(sample()));
    ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The save must clean up its own temporary file. The name session.json.tmp is allowed because
    // that is the link planted above, which the save may leave alone.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "session.json" || name == "data-protection.key" || name == "session.json.tmp")
            << "left behind: " << name;
    }
    ::umask(old_mask);
}

// A key file of the wrong length would make every later sign-in fail: the next save replaces it.
TEST_F(SessionFile, ADamagedKeyFileIsReplacedAtTheNextSave) {
    ASSERT_TRUE(save_session(sample()));
    const fs::path key = dir_ / "data-protection.key";
    // An empty key, one that is too short and one that is a single byte over the 32 expected.
    // Loading comes before saving in each round, because the save brings a new key and seals the
    // session again under it.
    for (const std::size_t size : {0, 5, 33}) {
        std::ofstream(key, std::ios::binary | std::ios::trunc) << std::string(size, 'k');
        EXPECT_FALSE(load_session()) << "what the damaged key protected is lost";
        ASSERT_TRUE(save_session(sample())) << size;
        EXPECT_EQ(fs::file_size(key), 32u);
        EXPECT_EQ(load_session(), sample());
    }
}

TEST_F(SessionFile, AnotherUsersKeyOrADamagedValueGivesNoSession) {
    ASSERT_TRUE(save_session(sample()));
    const std::string written = read(file());
    const fs::path key = dir_ / "data-protection.key";
    const std::string own_key = read(key);

    // A protected value that is not Base64, or whose bytes were changed.
    std::string damaged = written;
    // The marker is ten characters long, so this overwrites the first four characters of the first
    // protected value, the account number. Exclamation marks lie outside the Base64 alphabet.
    damaged.replace(damaged.find("protected:") + 10, 4, "!!!!");
    write(damaged);
    EXPECT_FALSE(load_session());
    damaged = written;
    // Starts at the token's key, finds its marker and goes 20 on, which is the eleventh character
    // of the protected text. The character is exchanged for a different Base64 letter, so the
    // value still decodes, but to other bytes.
    const std::size_t at = damaged.find("protected:", damaged.find("\"token\"")) + 20;
    damaged[at] = damaged[at] == 'A' ? 'B' : 'A';
    write(damaged);
    EXPECT_FALSE(load_session());

    // The same file under another user's key, and with no key at all.
    write(written);
    // This key has the right length, so a length check alone would let it through; the mismatch
    // has to show when the values are opened.
    std::ofstream(key, std::ios::binary | std::ios::trunc) << std::string(32, 'x');
    EXPECT_FALSE(load_session());
    fs::remove(key);
    EXPECT_FALSE(load_session());
    EXPECT_FALSE(fs::exists(key)) << "reading never makes a key";

    // With the original key back the untouched file loads again, so the failures above were due to
    // the key and did no damage.
    std::ofstream(key, std::ios::binary | std::ios::trunc) << own_key;
    EXPECT_EQ(load_session(), sample());
}

TEST_F(SessionFile, RemoveAndMissingFolder) {
    EXPECT_FALSE(load_session());
    EXPECT_TRUE(fs::is_directory(dir_)) << "loading creates the folder";
    // Removing a session that does not exist counts as success, so a caller need not check for the
    // file first. Removal takes the session file and leaves the folder.
    EXPECT_TRUE(remove_session());
    ASSERT_TRUE(save_session(sample()));
    EXPECT_TRUE(remove_session());
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(fs::is_directory(dir_));
    EXPECT_FALSE(load_session());
    auto dir = config_dir();
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, dir_.string());

    // A configuration home that does not exist yet is made too, with its parents.
    const fs::path home = root_ / "not-yet" / "config-home";
    // The same process has already used the first folder, so this also shows that the location is
    // worked out from the environment at each call and not remembered.
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ASSERT_TRUE(save_session(sample()));
    EXPECT_EQ(config_dir().value(), (home / "OstrelVPN" / "ostrel" / "config").string());
    EXPECT_EQ(load_session(), sample());
}

TEST_F(SessionFile, FailuresNameTheFile) {
    // Puts a folder where the session file belongs. The folder inside keeps it from being empty,
    // since an empty one could still be removed like a file and the removal below would then
    // succeed.
    fs::create_directories(file() / "inside");
    const auto saved = save_session(sample());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().rfind("writing " + file().string() + ": ", 0), 0u) << saved.error();
    EXPECT_NE(saved.error().find("(os error "), std::string::npos) << saved.error();
    const auto removed = remove_session();
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().rfind("removing " + file().string() + ": ", 0), 0u) << removed.error();

    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // The value is copied before the variable is unset, because the pointer from getenv may not
    // stay valid afterwards. HOME is restored before the assertions, so that a failing one can't
    // leave later tests without it.
    const std::string saved_home = home != nullptr ? home : "";
    unsetenv("HOME");
    const auto none = config_dir();
    if (!saved_home.empty()) setenv("HOME", saved_home.c_str(), 1);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "no configuration directory on this system");
}

// After the killed save the old session must load unchanged, and a further save must succeed in
// spite of what the dead writer left behind.
TEST_F(SessionFile, AWriterKilledHalfwayLeavesTheOldFile) {
    ASSERT_TRUE(save_session(sample()));
    const Session longer = longer_sample();
    ASSERT_NO_FATAL_FAILURE(kill_a_save_halfway(longer));
    EXPECT_EQ(load_session(), sample());
    ASSERT_TRUE(save_session(longer));
    EXPECT_EQ(load_session(), longer);
}

// Every file the program reads from its folders, with whatever may stand in its place: nothing
// is waited on, followed or believed, and loading returns at once with no session. A damaged key
// is replaced at the next save (a folder in its place cannot be, and the save says so).
TEST_F(SessionFile, EveryFileReadIsARegularFileOfOursOrNothing) {
    ASSERT_TRUE(save_session(sample()));
    const fs::path key = dir_ / "data-protection.key";
    const fs::path kept = root_ / "kept";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> plant;
        // Tells whether the next save can put a new key in this thing's place. It is used in the
        // rounds that replace the key, not in those that replace the session file.
        bool key_replaceable;
    } cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, true},
        {"a link to the real file", [&](const fs::path& p) { fs::create_symlink(kept, p); }, true},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, false},
        {"a file of another size",
         [&](const fs::path& p) {
             // The conditional covers the whole shift: one byte is added to the key, making 33,
             // and 2 << 20 bytes, two mebibytes, to the session. Spaces after the record are valid
             // JSON, so the session has to be refused for its size.
             fs::copy_file(kept, p);
             std::ofstream(p, std::ios::binary | std::ios::app) << std::string(p == key ? 1 : 2 << 20, ' ');
         },
         true},
        {"another user's file",
         [&](const fs::path& p) {
             // The copy has the right contents and differs in its owner alone. Giving a file away
             // normally needs root rights, and the assertion reports it if they are missing.
             fs::copy_file(kept, p);
             ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         },
         true},
    };
    for (const fs::path& file_read : {file(), key}) {
        for (const auto& c : cases) {
            const std::string what = file_read.filename().string() + " as " + c.what;
            // The genuine file waits under another name, where it also serves as the link's target
            // and the source of the copies, so what is planted would be believable by content.
            fs::rename(file_read, kept);
            c.plant(file_read);
            EXPECT_FALSE(load_session()) << what;
            EXPECT_TRUE(fs::exists(fs::symlink_status(file_read))) << what << " is left as it is";
            if (file_read == key) {
                // Saving is the moment a key is replaced. A folder can't be replaced by a file, so
                // there the save must fail and the folder must still be in place.
                EXPECT_EQ(save_session(sample()).ok(), c.key_replaceable) << what;
                EXPECT_EQ(fs::is_regular_file(fs::symlink_status(key)), c.key_replaceable) << what;
                if (c.key_replaceable) {
                    EXPECT_EQ(load_session(), sample()) << what << ": a new key serves";
                    fs::remove(kept);  // what it protected was saved again under the new key
                }
                fs::remove_all(file_read);
                // If the key was replaceable, the old one is gone and the following save makes
                // another. After the folder case the original key is moved back, and the save then
                // works with it.
                if (!c.key_replaceable) fs::rename(kept, file_read);
                ASSERT_TRUE(save_session(sample())) << what;
            } else {
                fs::remove_all(file_read);
                fs::rename(kept, file_read);
            }
            // Each round must end with a loadable session and a matching key, because the next
            // round starts by moving one of them aside.
            ASSERT_EQ(load_session(), sample()) << what;
        }
    }
}

// A session file in a folder another user owns (and may change) is not believed; that folder's
// mode is left as its owner set it.
TEST_F(SessionFile, AFolderOfAnotherUserIsNeitherBelievedNorNarrowed) {
    ASSERT_TRUE(save_session(sample()));
    // A mode wider than 0700 makes an attempt at narrowing visible. The files inside stay valid
    // and ours, so the refusal has to come from the folder's owner.
    fs::permissions(dir_, fs::perms(0755));
    ASSERT_EQ(::chown(dir_.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(load_session());
    struct stat st {};
    ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(::chown(dir_.c_str(), ::geteuid(), ::getegid()), 0);
    EXPECT_EQ(load_session(), sample()) << "narrowed again once it is ours";
}

// A link in the place of any folder the program makes under the user's configuration folder is
// refused: nothing is written, changed or removed where it leads.
TEST_F(SessionFile, ALinkedConfigurationFolderIsRefused) {
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    fs::permissions(elsewhere, fs::perms(0755));
    std::ofstream(elsewhere / "session.json") << "someone else's";
    // Tries the link at each of the three levels in turn, since checking the last folder alone
    // would let a link higher up redirect the whole path.
    for (const fs::path& link : {root_ / "OstrelVPN", root_ / "OstrelVPN" / "ostrel", dir_}) {
        // Clears the previous round. A link met on the way is removed as a link and not followed,
        // so elsewhere and its file survive for the next round.
        fs::remove_all(root_ / "OstrelVPN");
        fs::create_directories(link.parent_path());
        fs::create_symlink(elsewhere, link);
        const auto dir = config_dir();
        ASSERT_FALSE(dir) << link;
        // The message must name the link and not the folder it leads to, so that the user can find
        // what to remove.
        EXPECT_NE(dir.error().find(link.string() + " is a link"), std::string::npos) << dir.error();
        EXPECT_FALSE(save_session(sample())) << link;
        EXPECT_FALSE(load_session()) << link;
        EXPECT_FALSE(remove_session()) << link;
        struct stat st {};
        ASSERT_EQ(::stat(elsewhere.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0755u) << link;
        EXPECT_EQ(read(elsewhere / "session.json"), "someone else's") << link;
        // The count of one proves that neither a key nor a temporary file was created beside the
        // foreign session file.
        EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1) << link;
    }
}

// A save killed while it writes leaves its temporary file (the sealed session) beside the
// session file; the next start removes such files, and nothing else.
TEST_F(SessionFile, TemporaryFilesOfKilledSavesAreRemovedAtStart) {
    ASSERT_TRUE(save_session(sample()));
    // Three kills must leave three separate files, so each save needs a temporary name of its own.
    // Reusing one name would leave a single file and fail the count below.
    for (int kill = 0; kill < 3; ++kill) ASSERT_NO_FATAL_FAILURE(kill_a_save_halfway(longer_sample()));
    const auto temporaries = [&] {
        int n = 0;
        // The dot at the end of the prefix keeps session.json itself out of the count; each match
        // adds one.
        for (const auto& entry : fs::directory_iterator(dir_)) n += entry.path().filename().string().starts_with("session.json.");
        return n;
    };
    EXPECT_EQ(temporaries(), 3);
    // Two things that share the prefix but must survive: a file with some other ending, and a
    // folder. With the three leftovers the count is five, and the cleanup has to bring it down to
    // two.
    std::ofstream(dir_ / "session.json.notes") << "not ours";
    fs::create_directory(dir_ / "session.json.AbC123");
    remove_stale_session_files();
    EXPECT_EQ(temporaries(), 2) << "only the killed saves' files go";
    EXPECT_TRUE(fs::exists(dir_ / "session.json.notes"));
    EXPECT_EQ(load_session(), sample());
}

}  // namespace
}  // namespace ostrel
