// Prints, as JSON, the temporal-layer sample groups of every video track of a movie as read by the
// mp4box package (GPAC's parser for JavaScript), so that tests check our movie writer against a parser
// that is not ours. Usage: node sample_groups.cjs NODE_MODULES_PARENT MOVIE
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');
const MP4Box = createRequire(path.join(process.argv[2], 'package.json'))('mp4box');

const bytes = fs.readFileSync(process.argv[3]);
const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
buffer.fileStart = 0;
const file = MP4Box.createFile();
file.appendBuffer(buffer);
file.flush();

// mp4box keeps each description's bytes but does not advance past them for 'tscl', so only the
// first entry's bytes are its own; counts and lengths are right for all.
const hex = (data) => Buffer.from(data || []).toString('hex');
const tracks = [];
for (const trak of file.moov.traks) {
    if (trak.mdia.hdlr.handler !== 'vide') continue;
    const stbl = trak.mdia.minf.stbl;
    const samples = file.getTrackSamplesInfo(trak.tkhd.track_id).map((s) => ({
        sync: !!s.is_sync,
        cts: s.cts,
    }));
    tracks.push({
        codec: stbl.stsd.entries[0].type,
        sgpd: (stbl.sgpds || []).map((b) => ({
            grouping_type: b.grouping_type,
            version: b.version,
            entries: b.entries.map((e) => ({ length: e.description_length, data: hex(e.data) })),
        })),
        sbgp: (stbl.sbgps || []).map((b) => ({
            grouping_type: b.grouping_type,
            entries: b.entries.map((e) => ({
                count: e.sample_count,
                index: e.group_description_index,
            })),
        })),
        samples,
    });
}
process.stdout.write(JSON.stringify({ tracks }));
