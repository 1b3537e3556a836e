// Writes every MIDI file test fixture into the folder given as argument, one
// file per fixture, as the fuzzer's seed corpus.
#include <QDir>
#include <QFile>

#include <cstdio>

#include "support/midifixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path()))
        return 1;
    for (const MidiFixtures::Named& fixture : MidiFixtures::all()) {
        QFile file(dir.filePath(QString::fromLatin1(fixture.name) + ".mid"));
        if (!file.open(QIODevice::WriteOnly) || file.write(fixture.bytes) != fixture.bytes.size())
            return 1;
    }
    return 0;
}
