#pragma once
// The kind of a node of the library browser's source tree. The library's
// category worker uses the same values, so they live below both.
namespace dj::dbase {

enum CATEGORY : int {
    CATEGORY_none = 0,  // the invisible root
    CATEGORY_computer = 1,
    CATEGORY_desktop = 2,
    CATEGORY_history = 3,
    CATEGORY_itunes = 4,
    CATEGORY_itunes_playlist = 5,
    CATEGORY_playlist_file = 6,
    CATEGORY_playlists = 7,
    CATEGORY_most_played = 8,
    CATEGORY_last_added = 9,
    CATEGORY_folder = 10,
    CATEGORY_favourite_folder = 11,
    CATEGORY_my_documents = 12,
    CATEGORY_genre = 14,
    CATEGORY_one_genre = 15,
    CATEGORY_history_period = 16,
    CATEGORY_sound_libraries = 17,
    CATEGORY_recordings = 18,
    CATEGORY_artist = 19,
    CATEGORY_all_songs = 20,
    CATEGORY_all_samples = 21,
    CATEGORY_one_artist = 22,
    CATEGORY_explorer = 23,
    CATEGORY_mix = 25,
    CATEGORY_samples = 26,
    CATEGORY_home_folder = 27,
    CATEGORY_top_rated = 28,
    CATEGORY_my_party = 29,
};

}  // namespace dj::dbase
