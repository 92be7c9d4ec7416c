// A Read that keeps its jobs until the test runs them, in any order: Finish
// runs a job as its task would, Report runs what it gave on the drawing
// thread (the test's own).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "internal/gui/background/background.h"

namespace vesk::testjobs {

struct Jobs {
  struct Job {
    background::Reading read;
    background::Crashed crashed;
    background::Action report;
    bool finished = false;
  };
  std::vector<Job> jobs;

  background::Read Read() {
    return [this](background::Reading read, background::Crashed crashed) {
      jobs.push_back({std::move(read), std::move(crashed), {}, false});
    };
  }
  void Finish(size_t i) {
    auto& job = jobs.at(i);
    try {
      job.report = job.read();
    } catch (...) {
      job.report = job.crashed(fault::FromPanic(std::current_exception()));
    }
    job.finished = true;
  }
  void Report(size_t i) {
    ASSERT_TRUE(jobs.at(i).finished);
    if (jobs.at(i).report) jobs.at(i).report();
  }
  void Run(size_t i) {
    Finish(i);
    Report(i);
  }
};

}  // namespace vesk::testjobs
