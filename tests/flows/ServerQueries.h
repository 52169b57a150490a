#pragma once
// What a korvel-server process keeps, asked over its protocol as another logged-in player would.
#include <httplib.h>
#include <json/json.h>

#include <string>

// The best score the server keeps for a player on a chapter (stage + 1), read from that chapter's
// ranking as a newly logged-in guest sees it; 0 when the player is not ranked, -1 on a failure.
inline int serverBestScore(const std::string& url, const std::string& uid, int chapter) {
    httplib::Client client(url);
    auto login = client.Post("/parkour/controller", "{\"login\":{\"type\":0,\"uid\":null,\"password\":null}}",
                             "application/json");
    Json::Value viewer;
    if (!login || !Json::Reader().parse(login->body, viewer)) return -1;
    const std::string cookie = login->get_header_value("Set-Cookie");
    const httplib::Headers session{{"Cookie", cookie.substr(0, cookie.find(';'))}};
    const std::string body = "{\"scoreRank\":{\"uid\":" + std::to_string(viewer["loginResponse"]["user"]["id"].asInt()) +
                             ",\"chapterid\":" + std::to_string(chapter) + "}}";
    auto reply = client.Post("/parkour/controller", session, body, "application/json");
    if (!reply || reply->status != 200) return -1;
    Json::Value answer;
    if (!Json::Reader().parse(reply->body, answer)) return -1;
    for (const Json::Value& row : answer["scoreRankResponse"]["ranklist"])
        if (std::to_string(row["uid"].asInt()) == uid) return row["score"].asInt();
    return 0;
}
