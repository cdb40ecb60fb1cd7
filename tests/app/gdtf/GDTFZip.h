#pragma once
// Small GDTF files for tests: a zip archive with a "description.xml" naming the fixture type, as
// GDTF Share hands them out. Two calls with the same arguments give the same bytes.
#include <archive.h>
#include <archive_entry.h>
#include <string>
#include <vector>

namespace qvtest {

inline std::string gdtfZip(const std::string& manufacturer, const std::string& name, const std::string& revision) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GDTF DataVersion=\"1.2\"><FixtureType Name=\"" +
                            name + "\" Manufacturer=\"" + manufacturer + "\"><Revisions><Revision Text=\"" +
                            revision + "\"/></Revisions></FixtureType></GDTF>\n";
    std::vector<char> buffer(4096 + xml.size() * 2);
    std::size_t used = 0;
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    // Stored, not deflated: texts of equal length give files of equal size.
    archive_write_set_format_option(zip, "zip", "compression", "store");
    archive_write_open_memory(zip, buffer.data(), buffer.size(), &used);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "description.xml");
    archive_entry_set_size(entry, static_cast<la_int64_t>(xml.size()));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_mtime(entry, 1700000000, 0);
    archive_write_header(zip, entry);
    archive_write_data(zip, xml.data(), xml.size());
    archive_entry_free(entry);
    archive_write_close(zip);
    archive_write_free(zip);
    return std::string(buffer.data(), used);
}

}  // namespace qvtest
