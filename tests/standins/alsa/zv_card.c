/* A stand-in USB sound card for the tests: an ALSA external PCM that captures a sine tone,
 * paced by the monotonic clock, at the few rates a USB audio interface offers. Its
 * configuration can make it overrun, stall or vanish part way through a capture, or refuse to
 * open as the system refuses a card, so that the paths a real card takes run without one. */
#define _GNU_SOURCE
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

/* Per-open state of one capture PCM, allocated when the plugin opens and freed by card_close;
   io.private_data points back to it, so every callback reaches it from io. */
typedef struct {
    snd_pcm_ioplug_t io;
    double tone;      /* Hz; 0: silence */
    double level;     /* amplitude, full scale 1 */
    long toneChannel; /* channel carrying the tone; -1: every channel */
    long overrunMs;   /* after each start, overrun this late; -1: never */
    long overruns;    /* overruns left; -1: without end */
    long stallMs;     /* after each start, stop delivering this late; -1: never */
    long stallWakes;  /* a stalled card still wakes its waiters, each time with nothing */
    long vanishMs;    /* after the first start, go away this late; -1: never */
    char* gonePath;   /* made when the card goes away; while it exists the card cannot be opened */
    /* Set by vanish and never cleared; from then on every callback that can fail returns -ENODEV. */
    int gone;
    int running;
    int everStarted;
    /* Vanishing is timed from the first start, but overruns, stalls and captured frames are timed
       from the latest start. */
    struct timespec firstStart;
    struct timespec start;
    /* The last hardware position reported, returned again while the card is stopped or gone. */
    snd_pcm_uframes_t lastPointer;
    uint64_t toneFrame; /* frames handed out, for the tone's phase */
} card_t;

/* The only rates the card accepts; set_constraints hands this list to ALSA. */
static const unsigned int kRates[] = {44100, 48000, 96000, 192000};

static int64_t elapsed_ns(const struct timespec* since) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)(now.tv_sec - since->tv_sec) * 1000000000 + (now.tv_nsec - since->tv_nsec);
}

/* poll_fd is a timerfd, so each expiry is a period interrupt that wakes a poller. For example,
   1024 frames at 48000 Hz gives 21333333 ns, a tick every 21.3 ms whose first expiry is one period
   after arming; with on == 0 both fields stay zero, which disarms the timer. */
static void arm_timer(card_t* card, int on) {
    struct itimerspec due;
    memset(&due, 0, sizeof due);
    if (on) {
        const int64_t periodNs =
            (int64_t)card->io.period_size * 1000000000 / (int64_t)card->io.rate;
        due.it_interval.tv_sec = (time_t)(periodNs / 1000000000);
        due.it_interval.tv_nsec = (long)(periodNs % 1000000000);
        due.it_value = due.it_interval;
    }
    timerfd_settime(card->io.poll_fd, 0, &due, NULL);
}

/* From now on every call fails as for an unplugged card, and the card stays away. */
static void vanish(card_t* card) {
    card->gone = 1;
    card->running = 0;
    if (card->gonePath != NULL) {
        const int fd = open(card->gonePath, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
        }
    }
    /* Wake a waiter at once, as the kernel does for a disconnected device. */
    struct itimerspec due;
    memset(&due, 0, sizeof due);
    due.it_value.tv_nsec = 1;
    timerfd_settime(card->io.poll_fd, 0, &due, NULL);
    snd_pcm_ioplug_set_state(&card->io, SND_PCM_STATE_DISCONNECTED);
}

/* Counting from the first start means restarts after an overrun do not push the vanishing back. */
static int vanish_due(card_t* card) {
    return card->vanishMs >= 0 && card->everStarted &&
           elapsed_ns(&card->firstStart) >= (int64_t)card->vanishMs * 1000000;
}

/* A count of 0 turns overruns off; -1 never reaches 0, because card_pointer decrements only
   positive counts. */
static int overrun_due(card_t* card, int64_t ns) {
    return card->overrunMs >= 0 && card->overruns != 0 && ns >= (int64_t)card->overrunMs * 1000000;
}

/* Frames captured since the start, as the clock says. */
static int64_t captured(card_t* card, int64_t ns) {
    /* After a stall the clock is frozen at stallMs, so the position stops moving. */
    if (card->stallMs >= 0 && ns > (int64_t)card->stallMs * 1000000) {
        ns = (int64_t)card->stallMs * 1000000;
    }
    /* Converting to microseconds first keeps the product with the rate in range: 250 ms at 48000
       Hz is 250000 µs × 48000 / 1000000 = 12000 frames. */
    return ns / 1000 * (int64_t)card->io.rate / 1000000;
}

static int card_start(snd_pcm_ioplug_t* io) {
    card_t* card = io->private_data;
    if (card->gone) {
        return -ENODEV;
    }
    /* Every start restarts the overrun and stall clocks and resets the position to 0; firstStart
       is taken only once. */
    clock_gettime(CLOCK_MONOTONIC, &card->start);
    if (!card->everStarted) {
        card->firstStart = card->start;
        card->everStarted = 1;
    }
    card->running = 1;
    card->lastPointer = 0;
    arm_timer(card, 1);
    return 0;
}

static int card_stop(snd_pcm_ioplug_t* io) {
    card_t* card = io->private_data;
    card->running = 0;
    /* A gone card's timer is left alone so vanish's single wake-up still fires; running is cleared
       either way. */
    if (!card->gone) {
        arm_timer(card, 0);
    }
    return card->gone ? -ENODEV : 0;
}

static snd_pcm_sframes_t card_pointer(snd_pcm_ioplug_t* io) {
    card_t* card = io->private_data;
    /* Checked on every position query, so a card can vanish mid-capture even if nobody polls. */
    if (!card->gone && vanish_due(card)) {
        vanish(card);
    }
    if (card->gone) {
        snd_pcm_ioplug_set_state(io, SND_PCM_STATE_DISCONNECTED);
        return (snd_pcm_sframes_t)card->lastPointer;
    }
    if (!card->running) {
        return (snd_pcm_sframes_t)card->lastPointer;
    }
    const int64_t ns = elapsed_ns(&card->start);
    if (overrun_due(card, ns)) {
        /* -EPIPE stops the stream; the reader must prepare and start again, which rearms the
           overrun clock for the next one. */
        if (card->overruns > 0) {
            --card->overruns;
        }
        card->running = 0;
        arm_timer(card, 0);
        return -EPIPE;
    }
    const int64_t frames = captured(card, ns);
    /* Nobody read for a whole buffer: what came next had nowhere to go. */
    if (frames - (int64_t)io->appl_ptr >= (int64_t)io->buffer_size) {
        card->running = 0;
        arm_timer(card, 0);
        return -EPIPE;
    }
    /* The position wraps within the ring buffer: 5000 frames with a 4096-frame buffer gives 904. */
    card->lastPointer = (snd_pcm_uframes_t)(frames % (int64_t)io->buffer_size);
    return (snd_pcm_sframes_t)card->lastPointer;
}

static void put_sample(const snd_pcm_channel_area_t* area, snd_pcm_uframes_t frame,
                       snd_pcm_format_t format, double value) {
    /* The area's first and step are in bits, so the offset is divided by 8 to get a byte address. */
    unsigned char* at = (unsigned char*)area->addr + (area->first + area->step * frame) / 8;
    /* Samples are written byte by byte in little-endian order whatever the host's order; any
       format other than S32_LE is written as S16_LE, the only other format set_constraints allows. */
    if (format == SND_PCM_FORMAT_S32_LE) {
        const int32_t sample = (int32_t)lround(value * 2147483647.0);
        const uint32_t bits = (uint32_t)sample;
        at[0] = (unsigned char)bits;
        at[1] = (unsigned char)(bits >> 8);
        at[2] = (unsigned char)(bits >> 16);
        at[3] = (unsigned char)(bits >> 24);
    } else {
        const int16_t sample = (int16_t)lround(value * 32767.0);
        const uint16_t bits = (uint16_t)sample;
        at[0] = (unsigned char)bits;
        at[1] = (unsigned char)(bits >> 8);
    }
}

static snd_pcm_sframes_t card_transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                                       snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
    card_t* card = io->private_data;
    if (card->gone) {
        return -ENODEV;
    }
    /* The phase advances by 2π·tone/rate per frame; a tone of 0 leaves every sample at 0. */
    const double step = 2.0 * M_PI * card->tone / (double)io->rate;
    for (snd_pcm_uframes_t i = 0; i < size; ++i) {
        const double tone =
            card->level * sin(step * (double)((card->toneFrame + i) % ((uint64_t)io->rate * 1000)));
        for (unsigned c = 0; c < io->channels; ++c) {
            /* A toneChannel of -1 puts the tone on every channel; otherwise the other channels get
               silence. */
            const int carries = card->toneChannel < 0 || (long)c == card->toneChannel;
            put_sample(&areas[c], offset + i, io->format, carries ? tone : 0.0);
        }
    }
    /* toneFrame is never reset, so the tone keeps its phase across prepares and restarts. */
    card->toneFrame += size;
    return (snd_pcm_sframes_t)size;
}

static int card_prepare(snd_pcm_ioplug_t* io) {
    card_t* card = io->private_data;
    if (card->gone) {
        return -ENODEV;
    }
    /* Prepare stops the stream and resets the position but keeps everStarted and firstStart, so a
       pending vanish stays on schedule through recoveries. */
    card->running = 0;
    card->lastPointer = 0;
    arm_timer(card, 0);
    return 0;
}

/* Any parameters within the constraints are accepted; only a gone card refuses. */
static int card_hw_params(snd_pcm_ioplug_t* io, snd_pcm_hw_params_t* params) {
    (void)params;
    card_t* card = io->private_data;
    return card->gone ? -ENODEV : 0;
}

static int card_poll_revents(snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int nfds,
                             unsigned short* revents) {
    card_t* card = io->private_data;
    (void)nfds;
    uint64_t expirations = 0;
    /* Reading the timerfd clears its expirations; since it is non-blocking, EAGAIN only means none
       were due. */
    if (read(pfd[0].fd, &expirations, sizeof expirations) < 0 && errno != EAGAIN) {
        return -errno;
    }
    *revents = 0;
    if (!card->gone && vanish_due(card)) {
        vanish(card);
    }
    if (card->gone) {
        *revents = POLLERR;
        return 0;
    }
    if (!card->running) {
        return 0;
    }
    const int64_t ns = elapsed_ns(&card->start);
    /* A stalled card raises no more interrupts, unless told to wake its waiters for nothing. */
    if (card->stallMs >= 0 && ns > (int64_t)card->stallMs * 1000000 && !card->stallWakes) {
        arm_timer(card, 0);
    }
    /* Due trouble is found by the next read, as after a wake-up by the driver. */
    if (overrun_due(card, ns) ||
        captured(card, ns) - (int64_t)io->appl_ptr >= (int64_t)io->period_size) {
        *revents = POLLIN;
    }
    return 0;
}

static int card_close(snd_pcm_ioplug_t* io) {
    card_t* card = io->private_data;
    /* The gone file is left in place, so the card stays away for later opens as well. */
    close(io->poll_fd);
    free(card->gonePath);
    free(card);
    return 0;
}

/* With mmap_rw 0, the ioplug layer calls transfer to fill the reader's buffer. */
static const snd_pcm_ioplug_callback_t kCallbacks = {
    .start = card_start,
    .stop = card_stop,
    .pointer = card_pointer,
    .transfer = card_transfer,
    .close = card_close,
    .hw_params = card_hw_params,
    .prepare = card_prepare,
    .poll_revents = card_poll_revents,
};

static int read_number(snd_config_t* node, double* value) {
    /* Accepts both integer and real values in the configuration. */
    return snd_config_get_ireal(node, value);
}

/* Stops at the first constraint ALSA refuses and returns its error. */
static int set_constraints(snd_pcm_ioplug_t* io) {
    static const unsigned int accesses[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned int formats[] = {SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_S32_LE};
    int error;
    if ((error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, accesses)) < 0 ||
        (error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 2, formats)) < 0 ||
        (error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2)) < 0 ||
        (error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_RATE,
                                               sizeof kRates / sizeof kRates[0], kRates)) < 0 ||
        (error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 128,
                                                 256 * 1024)) < 0 ||
        (error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64)) < 0 ||
        (error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 256,
                                                 4 * 1024 * 1024)) < 0) {
        return error;
    }
    return 0;
}

SND_PCM_PLUGIN_DEFINE_FUNC(zvcard) {
    (void)root;
    snd_config_iterator_t i, next;
    /* Defaults: half-scale silence on every channel, no trouble of any kind, and one overrun once
       overrun_ms is set. */
    double tone = 0.0, level = 0.5, channel = -1, overrunMs = -1, overruns = 1, stallMs = -1,
           stallWakes = 0, vanishMs = -1, openError = 0;
    const char* gone = NULL;
    snd_config_for_each(i, next, conf) {
        snd_config_t* node = snd_config_iterator_entry(i);
        const char* id = NULL;
        if (snd_config_get_id(node, &id) < 0) {
            continue;
        }
        /* These keys belong to the PCM definition itself and are skipped; any other unknown key
           fails the open. */
        if (strcmp(id, "comment") == 0 || strcmp(id, "type") == 0 || strcmp(id, "hint") == 0) {
            continue;
        }
        int error = 0;
        if (strcmp(id, "tone") == 0) {
            error = read_number(node, &tone);
        } else if (strcmp(id, "level") == 0) {
            error = read_number(node, &level);
        } else if (strcmp(id, "channel") == 0) {
            error = read_number(node, &channel);
        } else if (strcmp(id, "overrun_ms") == 0) {
            error = read_number(node, &overrunMs);
        } else if (strcmp(id, "overruns") == 0) {
            error = read_number(node, &overruns);
        } else if (strcmp(id, "stall_ms") == 0) {
            error = read_number(node, &stallMs);
        } else if (strcmp(id, "stall_wakes") == 0) {
            error = read_number(node, &stallWakes);
        } else if (strcmp(id, "vanish_ms") == 0) {
            error = read_number(node, &vanishMs);
        } else if (strcmp(id, "open_error") == 0) {
            error = read_number(node, &openError);
        } else if (strcmp(id, "gone") == 0) {
            error = snd_config_get_string(node, &gone);
        } else {
            SNDERR("Unknown field %s", id);
            return -EINVAL;
        }
        if (error < 0) {
            SNDERR("Invalid value for %s", id);
            return -EINVAL;
        }
    }
    if (stream != SND_PCM_STREAM_CAPTURE) {
        return -EINVAL;
    }
    /* While the gone file exists, opening fails with -ENODEV, so a card that vanished earlier
       stays away. */
    if (gone != NULL && access(gone, F_OK) == 0) {
        return -ENODEV;
    }
    /* A positive open_error is returned negated as the open's error, for example the value of
       EBUSY gives -EBUSY. */
    if (openError > 0) {
        return -(int)lround(openError);
    }

    card_t* card = calloc(1, sizeof *card);
    if (card == NULL) {
        return -ENOMEM;
    }
    card->tone = tone;
    card->level = level;
    /* Configuration numbers are read as reals and rounded to whole values here. */
    card->toneChannel = lround(channel);
    card->overrunMs = lround(overrunMs);
    card->overruns = lround(overruns);
    card->stallMs = lround(stallMs);
    card->stallWakes = lround(stallWakes);
    card->vanishMs = lround(vanishMs);
    /* The path is copied so the card does not depend on the configuration node's string. */
    if (gone != NULL && (card->gonePath = strdup(gone)) == NULL) {
        free(card);
        return -ENOMEM;
    }
    card->io.version = SND_PCM_IOPLUG_VERSION;
    card->io.name = "Zevodu stand-in sound card";
    card->io.mmap_rw = 0;
    card->io.callback = &kCallbacks;
    card->io.private_data = card;
    card->io.poll_events = POLLIN;
    /* Created disarmed and non-blocking, so card_poll_revents can read it without waiting. */
    card->io.poll_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (card->io.poll_fd < 0) {
        const int error = -errno;
        free(card->gonePath);
        free(card);
        return error;
    }
    /* Before ioplug_create succeeds, each failure frees by hand; after it, snd_pcm_ioplug_delete
       closes the PCM, and card_close releases the timerfd and the card. */
    int error = snd_pcm_ioplug_create(&card->io, name, stream, mode);
    if (error < 0) {
        close(card->io.poll_fd);
        free(card->gonePath);
        free(card);
        return error;
    }
    if ((error = set_constraints(&card->io)) < 0) {
        snd_pcm_ioplug_delete(&card->io);
        return error;
    }
    *pcmp = card->io.pcm;
    return 0;
}

/* Exports the versioned entry point that ALSA looks up for a PCM of type zvcard. */
SND_PCM_PLUGIN_SYMBOL(zvcard)
