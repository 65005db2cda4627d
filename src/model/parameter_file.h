// The parameter (".vdx") and compare (".cmp") file bodies. The document reader and writer recognise
// the header and read and write the title block; these functions do everything in between.
#pragma once

#include "model/ladder_program.h"
#include "params/parameter_set.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ByteReader;
class ByteWriter;

constexpr char kParameterHeader[] = "VVELDRVer:1.70";
constexpr char kCompareHeader[] = "MVELDRVer:1.70";
constexpr int kCurrentFileVersion = 170;
constexpr int kPackedValueBytes = 3;
constexpr int kPackedValueSetBytes = kGroupCount * kRowsPerGroup * kPackedValueBytes; // 1440
constexpr int kRowListBytes = kRowListEntries * 3;                                    // 540

// What reading a parameter or compare file found out, for the caller to act on.
struct ParameterLoadInfo {
    bool comparison = false; // 'M' header: a compare document
    // The file was converted from an older version: the document counts as modified, and the
    // notice is shown (string noticeId under caption noticeCaptionId; 0 = none).
    bool converted = false;
    int noticeId = 0;
    int noticeCaptionId = 0;
    int version = kCurrentFileVersion; // as the header's digits give it (170 for 1.70)
    // What the document holds differently from the file's bytes, one line each (LoadResult).
    std::vector<std::string> changes;
};

// Reads the body that follows the 14 header bytes (up to, not including, the title lines) into
// params: values, row list, defaults recomputed for the file's model (settings kept), station
// descriptions or the comparison's kind, files and names. A parameter file's model code goes to
// document too. The list texts are left to the caller (it knows the link state). false when the
// header is neither kind; params and document are then unchanged.
bool ReadParameterFileBody(ByteReader& in, const char header[14], DocumentHeader& document,
                           ParameterDocument& params, ParameterLoadInfo& info);

// Writes the 14 header bytes and the body of a parameter or compare document, without the title
// lines. A parameter document writes header.modelCode as its model.
bool WriteParameterFileBody(ByteWriter& out, const DocumentHeader& header, const ParameterDocument& params);

// Packing of one value: at most five decimal digits; bit 4 of the first byte marks a negative value.
std::array<uint8_t, kPackedValueBytes> PackValue(int32_t value);
int32_t UnpackValue(const uint8_t* bytes);

// Version number from the header's digits 10, 12 and 13 ("1.70" is 170).
int FileVersionOf(const char header[14]);

// Reads `count`-limited row list entries by file version, inserting the parameters older versions
// lacked (flag insertFlag). Returns the number of entries inserted.
int ReadRowListByVersion(ByteReader& in, int version, uint8_t insertFlag, ParameterRowList& list);

// 3-11 above 200 becomes 50; 5-10 of 0 becomes 1000. Each correction made is added to changes
// when given.
void ApplyValueCorrections(ParameterSet& set, int column, std::vector<std::string>* changes = nullptr);

struct CompareSourceResult {
    bool ok = true;
    int messageId = 0; // 1010 when the file cannot be opened or is no parameter file
    int captionId = 0;
    bool converted = false; // an older version's row list was completed
};

// Reads the row list and the settings of a parameter file into row list `column` (1..3) and value
// column `column` of set, for a comparison; nothing else of the file is read. On failure set is
// unchanged.
CompareSourceResult LoadCompareSource(ParameterSet& set, int column, const std::string& path);
// The same on the bytes of a file.
CompareSourceResult ReadCompareSource(ParameterSet& set, int column, std::string_view raw);
