-- How many players' best scores fall in each band of 1,000 points of a board, so that a rank is
-- the sum of the bands above and a count inside one band, not a count of every better score.
CREATE TABLE score_buckets (
  board text NOT NULL,
  bucket bigint NOT NULL,
  players bigint NOT NULL,
  PRIMARY KEY (board, bucket)
);

INSERT INTO score_buckets (board, bucket, players)
  SELECT board, CAST(floor(score / 1000.0) AS bigint), count(*) FROM scores GROUP BY 1, 2;
