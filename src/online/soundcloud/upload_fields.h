#pragma once
// The names of the upload's fields: the keys of the CommandLineInfo bag that
// the upload dialog fills and the form-data part names the upload sends.
#include <QtCore/QUrl>

inline constexpr char CL_ID[] = "client_id";  // in the bag only; sent in the query
inline constexpr char OAUTH_TOKEN[] = "oauth_token";
inline constexpr char ASSET_DATA[] = "track[asset_data]";      // audio file path
inline constexpr char ARTWORK_DATA[] = "track[artwork_data]";  // cover path, may be empty
inline constexpr char TRACK_TITLE[] = "track[title]";
inline constexpr char TRACK_TAGS[] = "track[tag_list]";
inline constexpr char TRACK_SHARING[] = "track[sharing]";  // PUBLIC or PRIVATE
inline constexpr char TRACK_LICENSE[] = "track[license]";
inline constexpr char PRIVATE[] = "private";
inline constexpr char PUBLIC[] = "public";

// The application's client identifier at the service.
inline constexpr char SOUNDCLOUD_CLIENT_ID[] = "3f1a9c0e7d2b5a8461c0f9e3b7d2a580";

// The upload endpoint: "/tracks.json" on the configured API host with the
// one query item "client_id"; empty when no API host is set up.
QUrl SERVER();
