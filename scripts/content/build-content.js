// Builds the bundle's sticker, featured-GIF and icon content from the npm packages that
// scripts/install-npm-assets fetched. Usage: build-content.js NODE_MODULES OUT CATALOGUES
//   OUT/content/stickers/...      the picked sticker SVGs, numbered per category, and the category pictures
//   OUT/content/graphics/gifs/... featured_gif_001.gif .. featured_gif_099.gif, animated from the same art, and
//                                 featured_gif_001_thumb.gif .., the same motion drawn small for rows and cells
//   OUT/images/...                interface and tool icons under the names the screens load
//   OUT/licenses/...              the packages' licence texts
//   CATALOGUES/StickersSVG.json   the sticker catalogue section the build puts into mobileassets.json
// The GIFs need rsvg-convert and ImageMagick's convert; without them nothing is built, so the bundle never
// mixes built content with placeholders.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFile, execFileSync } = require('child_process');

const here = __dirname;
const [modules, out, catalogues] = process.argv.slice(2);
const openmoji = path.join(modules, 'openmoji');
const tabler = path.join(modules, '@tabler', 'icons');

function readList(file) {
    return fs.readFileSync(path.join(here, file), 'utf8').split('\n')
        .map((line) => line.trimEnd())
        .filter((line) => line.trim() !== '' && !line.startsWith('#'));
}

// The art's own data: names, tags, groups. Skin-tone variants repeat their base emoji, so they stay out.
const emoji = JSON.parse(fs.readFileSync(path.join(openmoji, 'data', 'openmoji.json'), 'utf8'))
    .filter((entry) => !entry.skintone
        && fs.existsSync(path.join(openmoji, 'color', 'svg', entry.hexcode + '.svg')));
const byHexcode = new Map(emoji.map((entry) => [entry.hexcode, entry]));
const byCharacter = new Map(emoji.map((entry) => [entry.emoji.replace(/\uFE0F/g, ''), entry]));

function svgOf(entry) {
    const text = fs.readFileSync(path.join(openmoji, 'color', 'svg', entry.hexcode + '.svg'), 'utf8');
    // Give the drawing its size so every reader lays it out alike; drop the indentation.
    return text.replace(/<svg id="emoji" /, '<svg width="72" height="72" ').replace(/>\s+</g, '><').trim() + '\n';
}

function tagsOf(entry) {
    const words = [entry.annotation, ...entry.tags.split(','), ...entry.openmoji_tags.split(',')];
    const tags = [];
    for (const word of words) {
        const tag = word.trim().toLowerCase();
        if (tag && !tags.includes(tag))
            tags.push(tag);
    }
    return tags;
}

function writeFile(file, data) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, data);
}

function entryFor(hexcode, where) {
    const entry = byHexcode.get(hexcode);
    if (!entry)
        throw new Error(`${where}: no emoji ${hexcode}`);
    return entry;
}

// Stickers: one folder per leaf category, numbered from 1 in the data's order.
const stickerRoot = path.join(out, 'content', 'stickers');
function buildCategory(plan, parentPath) {
    const folder = parentPath ? `${parentPath}/${plan.Path}` : plan.Path;
    writeFile(path.join(stickerRoot, folder + '.svg'), svgOf(entryFor(plan.Thumb, plan.Name)));
    const category = { Name: plan.Name, Thumb: folder + '.svg' };
    if (plan.Categories) {
        category.Categories = plan.Categories.map((child) => buildCategory(child, folder));
        return category;
    }
    const subgroups = new Set(plan.Subgroups || []);
    const picked = emoji.filter((entry) => subgroups.has(entry.subgroups));
    for (const hexcode of plan.Extra || []) {
        const entry = entryFor(hexcode, plan.Name);
        if (!picked.includes(entry))
            picked.push(entry);
    }
    if (!picked.length)
        throw new Error(`${plan.Name}: no stickers`);
    picked.forEach((entry, index) =>
        writeFile(path.join(stickerRoot, folder, `sticker_${index + 1}.svg`), svgOf(entry)));
    Object.assign(category, {
        Path: folder,
        ItemCount: picked.length,
        PathPrefix: 'sticker_',
        PathDigits: 0,
        PathExt: 'svg',
        ThumbnailPrefix: 'sticker_',
        ThumbnailDigits: 1,
        ThumbnailExt: 'svg',
        Items: picked.map((entry) => ({ Name: entry.annotation, Tags: tagsOf(entry) })),
    });
    return category;
}

const plan = JSON.parse(fs.readFileSync(path.join(here, 'stickers.json'), 'utf8'));
const section = { Path: 'stickers', Categories: plan.Categories.map((category) => buildCategory(category, '')) };
writeFile(path.join(catalogues, 'StickersSVG.json'), JSON.stringify(section) + '\n');
let stickerCount = 0;
(function count(categories) {
    for (const category of categories)
        category.Categories ? count(category.Categories) : (stickerCount += category.ItemCount);
})(section.Categories);

// Icons: the set's 24-unit drawing scaled onto the canvas size the screens expect, recoloured.
for (const line of readList('icons.tsv')) {
    const [name, icon, sizeText, colour] = line.split('\t');
    const filled = icon.startsWith('filled/');
    const file = path.join(tabler, 'icons', filled ? 'filled' : 'outline', icon.replace(/^filled\//, '') + '.svg');
    const source = fs.readFileSync(file, 'utf8');
    const body = source.replace(/^[\s\S]*?<svg[^>]*>/, '').replace(/<\/svg>\s*$/, '')
        .replace(/<path stroke="none" d="M0 0h24v24H0z" fill="none" \/>/, '')
        .replace(/currentColor/g, colour).replace(/>\s+</g, '><').trim();
    const size = Number(sizeText);
    const paint = filled ? `fill="${colour}" stroke="none"`
                         : `fill="none" stroke="${colour}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"`;
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 ${size} ${size}">`
        + `<g transform="scale(${size / 24})" ${paint}>${body}</g>`;
    writeFile(path.join(out, 'images', name + '.svg'), svg + '</svg>\n');
}

const licences = path.join(out, 'licenses');
fs.mkdirSync(licences, { recursive: true });
fs.copyFileSync(path.join(openmoji, 'LICENSE.txt'), path.join(licences, 'openmoji.txt'));
fs.copyFileSync(path.join(tabler, 'LICENSE'), path.join(licences, 'tabler-icons.txt'));

// Featured GIFs: 12 frames at 0.08 s, looping, with binary transparency, as large as a canvas shows them: a GIF
// added to a canvas is 0.4 of its width, and the widest canvas is the pad's 820 points at scale 2 (656 pixels;
// the phone's 390 points at scale 3 give 468), so it is never shown enlarged. Each has a thumbnail drawn the
// same way at the size the GIF rows' cells show it (98 points at the phone's scale 3), so a row plays frames a
// fifth the size and a canvas alone decodes the large ones. The motions were drawn on 128 and scale with the
// side.
function hasTool(tool) {
    try {
        execFileSync(tool, ['--version'], { stdio: 'ignore' });
        return true;
    } catch {
        return false;
    }
}
// ImageMagick's own binary, not a wrapper that may stand first on the PATH.
const convert = fs.existsSync('/usr/bin/convert') ? '/usr/bin/convert' : 'convert';
const frames = 12;
const side = 656;
const thumbnailSide = 294;

// A fixed pseudo-random sequence, so each build draws the same confetti.
function random(seed) {
    let state = seed >>> 0;
    return () => {
        state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
        return state / 4294967296;
    };
}

function frameArguments(png, side, effect, frame, seed) {
    const unit = side / 128;
    const t = frame / frames;
    const c = side / 2;
    let scale = 1, angle = 0, dy = 0;
    if (effect === 'bounce') {
        dy = -18 * unit * Math.abs(Math.sin(Math.PI * t));
        scale = 1 - 0.05 * Math.cos(2 * Math.PI * t);
    } else if (effect === 'spin') {
        angle = 360 * t;
    } else if (effect === 'pulse') {
        scale = 1 + 0.14 * Math.sin(2 * Math.PI * t);
    } else if (effect === 'wobble') {
        angle = 14 * Math.sin(2 * Math.PI * t);
    } else if (effect === 'confetti') {
        scale = 0.9 + 0.06 * Math.sin(2 * Math.PI * t);
    } else {
        throw new Error('unknown effect ' + effect);
    }
    const args = ['(', png, '-background', 'none', '-virtual-pixel', 'transparent', '-distort', 'SRT',
        `${c},${c} ${scale.toFixed(3)} ${angle.toFixed(2)} ${c},${(c + 8 * unit + dy).toFixed(2)}`];
    if (effect === 'confetti') {
        const next = random(seed);
        const colours = ['#FF3B30', '#FFCC00', '#34C759', '#0A84FF', '#AF52DE', '#FF2D55'];
        for (let piece = 0; piece < 22; piece++) {
            const x = 6 * unit + next() * (side - 12 * unit);
            const y = ((next() * side + t * side) % side) - 4 * unit;
            const turn = (next() * 180 + t * 360 * (piece % 2 ? 1 : -1)).toFixed(1);
            const colour = colours[piece % colours.length];
            const [w, h] = [(4 * unit).toFixed(1), (1.8 * unit).toFixed(1)];
            args.push('-fill', colour, '-draw',
                `translate ${x.toFixed(1)},${y.toFixed(1)} rotate ${turn} rectangle -${w},-${h} ${w},${h}`);
        }
    }
    args.push(')');
    return args;
}

// One thread per process: the workers already keep the cores busy, and ImageMagick's own threads on
// pictures this small only contend.
const toolEnvironment = { ...process.env, MAGICK_THREAD_LIMIT: '1', OMP_NUM_THREADS: '1' };

function run(tool, args) {
    return new Promise((resolve, reject) =>
        execFile(tool, args, { env: toolEnvironment }, (error) => (error ? reject(new Error(`${tool}: ${error.message}`)) : resolve())));
}

async function buildGifs() {
    if (!hasTool('rsvg-convert') || !hasTool(convert))
        throw new Error('install-npm-assets: the featured GIFs need rsvg-convert and convert (scripts/install-deps)');
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vantor-gifs-'));
    const gifs = path.join(out, 'content', 'graphics', 'gifs');
    fs.mkdirSync(gifs, { recursive: true });
    const jobs = readList('featured-gifs.txt').map((line, index) => {
        const [character, effect] = line.split(/\s+/);
        const entry = byCharacter.get(character.replace(/\uFE0F/g, ''));
        if (!entry)
            throw new Error(`featured GIF ${index + 1}: no emoji ${character}`);
        return { entry, effect, number: index + 1 };
    });
    if (jobs.length !== 99)
        throw new Error(`featured GIFs: ${jobs.length} listed, 99 wanted`);
    // The art fills 100 of every 128 pixels, leaving room for its motion.
    const draw = async ({ entry, effect, number }, size, name) => {
        const drawn = path.join(work, `${number}-${size}.png`);
        const png = path.join(work, `${number}-${size}-canvas.png`);
        const artSide = String(Math.round(size * 100 / 128));
        await run('rsvg-convert', ['-w', artSide, '-h', artSide, '-o', drawn,
            path.join(openmoji, 'color', 'svg', entry.hexcode + '.svg')]);
        await run(convert, [drawn, '-background', 'none', '-gravity', 'center', '-extent', `${size}x${size}`, png]);
        const args = [];
        for (let frame = 0; frame < frames; frame++)
            args.push(...frameArguments(png, size, effect, frame, number * 7919));
        // One palette for all frames, chosen without dithering: ImageMagick's dithering writer costs a second
        // per GIF, and flat emoji colours need none.
        args.push('-channel', 'A', '-threshold', '50%', '+channel', '+dither', '-colors', '255', '+remap', '-set',
            'dispose', 'Background', '-delay', '8',
            '-loop', '0', path.join(gifs, name));
        await run(convert, args);
    };
    const make = async (job) => {
        const stem = `featured_gif_${String(job.number).padStart(3, '0')}`;
        await draw(job, side, `${stem}.gif`);
        await draw(job, thumbnailSide, `${stem}_thumb.gif`);
    };
    const queue = jobs.slice();
    const workers = Array.from({ length: Math.max(2, Math.min(4, os.cpus().length)) }, async () => {
        while (queue.length)
            await make(queue.shift());
    });
    await Promise.all(workers);
    fs.rmSync(work, { recursive: true, force: true });
    return jobs.length;
}

buildGifs().then((gifCount) => {
    console.log(`install-npm-assets: ${stickerCount} stickers, ${gifCount} featured GIFs, ${readList('icons.tsv').length} icons`);
}).catch((error) => {
    console.error(error.message);
    process.exit(1);
});
