// The preview player on a real display (run under Xvfb by bench/player_play.sh; not a test).
//
//   zandoval_player_bench play FILE   plays FILE to its end in a 280x209 panel and prints
//                                     "first_picture_ms <n>", "av_max_ms <n>", "pictures <n>"
//   zandoval_player_bench seek FILE   opens FILE paused and seeks to several places, printing
//                                     "seek_ms <n>" per seek (until the picture at the target
//                                     is painted)
#include "media/FFPlayer.h"
#include "media/MediaLoader.h"
#include "player/ui/VideoPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s play|seek FILE\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const std::string file = argv[2];
    if (!MediaLoader::LoadLibraries(std::string(ZANDOVAL_PROGRAM_DIR) + "/LibAV")) {
        std::fprintf(stderr, "%s\n", MediaLoader::LastError().c_str());
        return 1;
    }
    TVideoPanel panel;
    panel.resize(280, 209);
    panel.show();
    TFFPlayer player;
    QEventLoop loop;
    QElapsedTimer clock;

    if (mode == "play") {
        double firstMs = -1;
        int64_t avMax = 0;
        int pictures = 0;
        QObject::connect(&panel, &TVideoPanel::picturePainted, [&](qint64) {
            if (firstMs < 0)
                firstMs = clock.nsecsElapsed() / 1e6;
        });
        player.OnPicture = [&](TFFPlayer*, const TPlayerPicture& p) {
            // The first picture goes up before the sound starts the clock.
            if (++pictures > 1)
                avMax = std::max<int64_t>(avMax, std::llabs(p.Clock - p.Pts));
        };
        player.OnState = [&](TFFPlayer*, TPlayState s) {
            if (s == TPlayState::psEnd)
                loop.quit();
        };
        clock.start();
        if (!player.PlayMedia(file, &panel, false)) {
            std::fprintf(stderr, "%s\n", player.LastError().c_str());
            return 1;
        }
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        std::printf("first_picture_ms %.1f\nav_max_ms %.1f\npictures %d\n", firstMs, avMax / 1000.0, pictures);
        player.StopPlay(true);
        return 0;
    }

    if (!player.PlayMedia(file, &panel, true)) {
        std::fprintf(stderr, "%s\n", player.LastError().c_str());
        return 1;
    }
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);  // the first picture, settled
    loop.exec();
    for (int64_t target : {2'500'000LL, 7'200'000LL, 4'000'000LL, 9'000'000LL, 1'000'000LL}) {
        bool done = false;
        auto c = QObject::connect(&panel, &TVideoPanel::picturePainted, [&](qint64 pts) {
            if (!done && std::llabs(pts - target) <= 40'000) {
                done = true;
                loop.quit();
            }
        });
        clock.start();
        player.SeekTo(target);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(c);
        std::printf("seek_ms %.1f%s\n", clock.nsecsElapsed() / 1e6, done ? "" : " (not reached)");
    }
    player.StopPlay(true);
    return 0;
}
