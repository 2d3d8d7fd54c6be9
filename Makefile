# The README's commands. The logic lives in CMake and in tools/.
BUILD ?= build
JOBS ?= $(shell nproc)
# make bench DOSSIERS=100000 DOCUMENTS=400000 SAMPLES=50 for a smaller run;
# IMPORT_DOSSIERS sets the size of the import benchmark (100000); the local
# copy benchmark copies 100 marked dossiers of 30 documents.
DOSSIERS ?= 1000000
DOCUMENTS ?= 3200000
SAMPLES ?= 100
# make run MARIADB=archivon: the sample office on that MariaDB database (see
# the README); MARIADB_SERVER=host[:port] and MARIADB_USER name a server of
# your own, MARIADB_PASSWORD comes from the environment.
MARIADB ?=
MARIADB_SERVER ?=
MARIADB_USER ?=
export MARIADB MARIADB_SERVER MARIADB_USER
IMPORT_DOSSIERS ?= 100000
# The workload benchmark at 1000000 dossiers: make bench WORKLOAD_DOSSIERS=1000000.
WORKLOAD_DOSSIERS ?= 100000
PREFIX ?=

.PHONY: deps configure build test bench run install clean fuzz

deps:
	@tools/install-deps.sh

# A new build folder is made for Ninja, which starts a few hundred targets
# at a fraction of make's cost; a folder made earlier keeps its generator.
GENERATOR = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-G Ninja)

configure: deps
	@cmake $(GENERATOR) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARCHIVON_BENCH=OFF >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# JOBS limits the test programs that run at once as well.
test: build
	@JOBS=$(JOBS) tools/run-tests.sh $(BUILD)

# Only the program and what the run starts and installs (the sample
# office's seeding tool, the automation library and its command, the
# office add-in and its command, the mail program's extension and the
# add-in's host for it), not the test programs.
APP_TARGETS = archivondesk archivon-seed archivoncomm_c archivoncomm archivonaddin archivon_oxt \
  archivonmailhost archivon_xpi

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(APP_TARGETS)
	@PREFIX=$(PREFIX) tools/run.sh $(BUILD)

# The automation library, its header, pkg-config file and command, under
# PREFIX (/usr/local when it can be written, else ~/.local).
install: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(APP_TARGETS)
	@tools/install.sh $(BUILD) $(PREFIX)

# The benchmarks, on demand and one at a time so that they do not share the
# cores; never part of `make test`. BENCHMARKS names the ones to run (all of
# them unless told), e.g. make bench BENCHMARKS="workLoad search". The
# MariaDB server they run against commits as an office's server does (see
# tools/run-tests.sh) and keeps BENCH_POOL of cache. The run ends with one
# table of every figure against its goal (tools/bench-table.sh), also kept
# in $(BUILD)/bench-report.tsv, and names the lines that ran while the
# machine was busy (their load above BENCH_BUSY_LOAD).
BENCHMARKS ?= startup windowLink newDossier search docSearch storeDocument workLoad import localCopy
BENCH_POOL ?= 1G
BENCH_BUSY_LOAD ?= 2
BENCH_REPORT = $(abspath $(BUILD))/bench-report.tsv
BENCH_DESKTOP = $(filter startup windowLink,$(BENCHMARKS))
BENCH_DATABASE = $(filter-out startup windowLink,$(BENCHMARKS))
empty :=
space := $(empty) $(empty)

bench: deps
	@cmake $(GENERATOR) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARCHIVON_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(addprefix bench_,$(BENCHMARKS))
	@rm -f $(BENCH_REPORT)
	@export ARCHIVON_BENCH_REPORT=$(BENCH_REPORT); status=0; \
	for benchmark in $(BENCH_DESKTOP); do $(BUILD)/bench/bench_$$benchmark || status=1; done; \
	if [ -n "$(BENCH_DATABASE)" ]; then \
	  ARCHIVON_BENCH_DOSSIERS=$(DOSSIERS) ARCHIVON_BENCH_DOCUMENTS=$(DOCUMENTS) ARCHIVON_BENCH_SAMPLES=$(SAMPLES) \
	  ARCHIVON_BENCH_IMPORT_DOSSIERS=$(IMPORT_DOSSIERS) ARCHIVON_BENCH_WORKLOAD_DOSSIERS=$(WORKLOAD_DOSSIERS) \
	  ARCHIVON_TEST_MYSQL_DURABLE=1 ARCHIVON_TEST_MYSQL_BUFFER_POOL=$${ARCHIVON_TEST_MYSQL_BUFFER_POOL:-$(BENCH_POOL)} \
	  JOBS=$(JOBS) tools/run-tests.sh $(BUILD) -R '^bench_($(subst $(space),|,$(BENCH_DATABASE))):' --verbose || status=1; \
	fi; \
	BENCH_BUSY_LOAD=$(BENCH_BUSY_LOAD) tools/bench-table.sh $(BENCH_REPORT) $(addprefix -:,$(BENCH_DESKTOP)) \
	  $(foreach b,$(BENCH_DATABASE),sqlite:$(b) mariadb:$(b)); \
	exit $$status

# The command reader under libFuzzer with sanitizers, in its own build
# folder: make fuzz FUZZ_SECONDS=60 for a shorter run. Never part of test.
fuzz:
	@JOBS=$(JOBS) tools/fuzz.sh

clean:
	rm -rf $(BUILD) build-fuzz
