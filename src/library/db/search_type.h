#pragma once
// The selector of the library's date selection
// (HPlaylistDatabase::m_allTracksSelectAccordingToDate).
namespace dj::dbase {

enum searchType : int {
    SEARCH_PLAYED = 1,  // Last Played within [from, to]
    SEARCH_ADDED = 2,   // First Seen strictly between from and to, newest first
    SEARCH_ALL = 3,     // every track that is neither a sample nor a recording
    SEARCH_GENRE = 4,   // Genre contains the text, ignoring case
    SEARCH_ARTIST = 5,  // Artist equals the text, ignoring case
};

}  // namespace dj::dbase
