// The Debian package as Debian's tools see it: lintian, its control fields, its copyright file.
#include <gtest/gtest.h>

#include <sstream>

#include "InstalledTree.h"
#include "support/ChildProcess.h"

namespace {

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string field(const std::string& name)
{
    return trimmed(runCommand({"dpkg-deb", "--field", debPackagePath(), name}).output);
}

TEST(DebPackageTest, LintianFindsNoErrorsAndNoWarnings)
{
    CommandResult result = runCommand({"lintian", "--fail-on", "error,warning", debPackagePath()});
    EXPECT_EQ(result.status, 0) << result.output;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line))
        EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
}

TEST(DebPackageTest, NamedAndDescribedForTheArchiveWithComputedDependencies)
{
    std::string architecture = trimmed(runCommand({"dpkg", "--print-architecture"}).output);
    std::string path = debPackagePath();
    std::string expectedName = "morbleck_" + projectVersion() + "_" + architecture + ".deb";
    EXPECT_EQ(path.substr(path.rfind('/') + 1), expectedName);
    EXPECT_EQ(field("Package"), "morbleck");
    EXPECT_EQ(field("Version"), projectVersion());
    EXPECT_EQ(field("Architecture"), architecture);
    EXPECT_EQ(field("Section"), "games");
    // A synopsis line and an extended description below it.
    std::string description = field("Description");
    EXPECT_NE(description.find("\n Morbleck is a small"), std::string::npos) << description;
    // dpkg-shlibdeps names the packages of the libraries the binary links to, with versions;
    // OpenGL, which SDL opens at run time, is named by hand.
    std::string depends = field("Depends");
    for (const char* package : {"libgl1", "libc6 (>= ", "libsdl1.2debian (>= ",
                                "libsdl-image1.2 (>= ", "libsdl-mixer1.2 (>= "})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
}

// The copyright file carries the holder and the licence of LICENSE word for word, in
// Debian's format.
TEST(DebPackageTest, CopyrightFileCarriesTheLicence)
{
    const InstalledTree& deb = installedTrees()[1];
    ASSERT_STREQ(deb.name, "Deb");
    std::string copyright = readFile(deb.root + "/" + deb.docDir + "/copyright");
    std::string licence = readFile(repositoryRoot() + "/LICENSE");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/"
                              "copyright-format/1.0/\n",
                              0),
              0u);

    const std::string notice = "\nCopyright (c) ";
    size_t at = licence.find(notice);
    ASSERT_NE(at, std::string::npos);
    std::string holder = licence.substr(at + notice.size());
    holder = holder.substr(0, holder.find('\n'));
    EXPECT_NE(holder.find("The Morbleck developers"), std::string::npos) << holder;
    EXPECT_NE(copyright.find("\nCopyright: " + holder + "\n"), std::string::npos) << copyright;

    const std::string heading = "\nLicense: Expat\n";
    at = copyright.find(heading);
    ASSERT_NE(at, std::string::npos) << copyright;
    std::string expected;
    std::istringstream lines(licence.substr(licence.find("Permission is hereby granted")));
    std::string line;
    while (std::getline(lines, line))
        expected += line.empty() ? " .\n" : " " + line + "\n";
    EXPECT_EQ(copyright.substr(at + heading.size()), expected);
}

} // namespace
