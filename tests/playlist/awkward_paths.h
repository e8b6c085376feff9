#pragma once
// File paths that the plain token form cannot hold (a line break, all three
// quote characters with a blank) beside the ones it holds, with the tokens a
// key line carries for each. Paths the plain form holds keep the tokens files
// have always had, byte for byte.
#include <string>
#include <vector>

namespace playlisttest {

struct AwkwardPath {
  std::string path;
  std::string tokens;  // what follows "FILEPATH " on the key line
};

inline const std::vector<AwkwardPath>& AwkwardPaths() {
  static const std::vector<AwkwardPath> paths = {
      // The plain form cannot hold these.
      {"/m/new\nline.flac", "\"\" %/m/new%0Aline.flac"},
      {"/m/new\rline.flac", "\"\" %/m/new%0Dline.flac"},
      {"/m/new\r\nline.flac", "\"\" %/m/new%0D%0Aline.flac"},
      {"/m/ends in a line feed.flac\n", "\"\" %/m/ends%20in%20a%20line%20feed.flac%0A"},
      {"/m/q \"d\" 's' `b`.flac", "\"\" %/m/q%20\"d\"%20's'%20`b`.flac"},
      {"%7E \"d\" 's' `b`\t\x7f\x01.flac", "\"\" %%257E%20\"d\"%20's'%20`b`%09%7F%01.flac"},
      // The plain form holds these, as it always has.
      {"/m/new line.flac", "\"/m/new line.flac\""},
      {"/m/q \"d\" 's' 'b'.flac", "`/m/q \"d\" 's' 'b'.flac`"},
      {"/m/say \"hi\".flac", "'/m/say \"hi\".flac'"},
      {"/m/it's \"x\" now.flac", "`/m/it's \"x\" now.flac`"},
      {"/m/q\"d\"'s'`b`.flac", "/m/q\"d\"'s'`b`.flac"},
      {"/m/tab\there.flac", "\"/m/tab\there.flac\""},
      {"/m/100%25.flac", "/m/100%25.flac"},
      {"#lead.flac", "\"#lead.flac\""},
      {";lead.flac", "\";lead.flac\""},
      {"", "\"\""},
      {"/" + std::string(5000, 'p') + ".flac", "/" + std::string(5000, 'p') + ".flac"},
      {"/\xc3\xa9t\xc3\xa9 \xff.flac", "\"/\xc3\xa9t\xc3\xa9 \xff.flac\""},
  };
  return paths;
}

}  // namespace playlisttest
