# make run   installs what is missing, builds and starts the program (with the demo service)
# make test  installs what is missing, builds and runs every test
.PHONY: run test deps build clean

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug
	cmake --build build

run: deps
	./scripts/run.sh

test: deps
	./scripts/test.sh

clean:
	rm -rf build
