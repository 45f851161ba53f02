#!/usr/bin/env python3
"""Writes data/city_positions.tsv and data/country_centroids.tsv.

city_positions.tsv: one line per city, "code<TAB>city<TAB>latitude<TAB>longitude<LF>",
the city lower case and without accents (as place-name normalisation leaves it).
country_centroids.tsv: one line per country, "code<TAB>latitude<TAB>longitude<LF>",
in ascending code order. Degrees, north and east positive, written as given here.

Run again with:  tools/make_place_tables.py [output folder]
"""
import re
import sys
from pathlib import Path

CITIES = """
al	tirana	41.33	19.82
ar	buenos aires	-34.6	-58.38
at	vienna	48.21	16.37
au	sydney	-33.87	151.21
au	melbourne	-37.81	144.96
au	brisbane	-27.47	153.03
au	perth	-31.95	115.86
au	adelaide	-34.93	138.6
ba	sarajevo	43.86	18.41
be	brussels	50.85	4.35
bg	sofia	42.7	23.32
br	sao paulo	-23.55	-46.63
ca	toronto	43.65	-79.38
ca	montreal	45.5	-73.57
ca	vancouver	49.28	-123.12
ca	calgary	51.05	-114.07
ch	zurich	47.38	8.54
ch	geneva	46.2	6.14
cl	santiago	-33.45	-70.67
co	bogota	4.71	-74.07
cy	nicosia	35.19	33.38
cz	prague	50.08	14.44
de	frankfurt	50.11	8.68
de	berlin	52.52	13.4
de	dusseldorf	51.23	6.78
de	munich	48.14	11.58
dk	copenhagen	55.68	12.57
ee	tallinn	59.44	24.75
es	madrid	40.42	-3.7
es	barcelona	41.39	2.17
es	valencia	39.47	-0.38
fi	helsinki	60.17	24.94
fr	paris	48.86	2.35
fr	marseille	43.3	5.37
fr	bordeaux	44.84	-0.58
fr	lyon	45.76	4.83
gb	london	51.51	-0.13
gb	manchester	53.48	-2.24
gb	glasgow	55.86	-4.25
ge	tbilisi	41.72	44.78
gr	athens	37.98	23.73
hk	hong kong	22.32	114.17
hr	zagreb	45.81	15.98
hu	budapest	47.5	19.04
id	jakarta	-6.21	106.85
ie	dublin	53.35	-6.26
il	tel aviv	32.08	34.78
in	mumbai	19.08	72.88
in	delhi	28.61	77.21
in	chennai	13.08	80.27
is	reykjavik	64.15	-21.94
it	milan	45.46	9.19
it	rome	41.9	12.5
it	naples	40.85	14.27
it	palermo	38.12	13.36
jp	tokyo	35.68	139.69
jp	osaka	34.69	135.5
kr	seoul	37.57	126.98
kz	almaty	43.24	76.89
lt	vilnius	54.69	25.28
lu	luxembourg	49.61	6.13
lv	riga	56.95	24.11
md	chisinau	47.01	28.86
mk	skopje	41.99	21.43
mx	mexico city	19.43	-99.13
mx	queretaro	20.59	-100.39
my	kuala lumpur	3.14	101.69
ng	lagos	6.52	3.38
nl	amsterdam	52.37	4.9
nl	rotterdam	51.92	4.48
nl	the hague	52.08	4.31
no	oslo	59.91	10.75
no	stavanger	58.97	5.73
nz	auckland	-36.85	174.76
pe	lima	-12.05	-77.04
ph	manila	14.6	120.98
pl	warsaw	52.23	21.01
pt	lisbon	38.72	-9.14
ro	bucharest	44.43	26.1
rs	belgrade	44.79	20.45
se	stockholm	59.33	18.07
se	gothenburg	57.71	11.97
se	malmo	55.6	13
sg	singapore	1.35	103.82
si	ljubljana	46.06	14.51
sk	bratislava	48.15	17.11
th	bangkok	13.76	100.5
tr	istanbul	41.01	28.98
tw	taipei	25.03	121.57
ua	kyiv	50.45	30.52
ae	dubai	25.2	55.27
us	new york	40.71	-74.01
us	los angeles	34.05	-118.24
us	chicago	41.88	-87.63
us	dallas	32.78	-96.8
us	miami	25.76	-80.19
us	seattle	47.61	-122.33
us	denver	39.74	-104.98
us	atlanta	33.75	-84.39
us	phoenix	33.45	-112.07
us	salt lake city	40.76	-111.89
us	san jose	37.34	-121.89
us	ashburn	39.04	-77.49
us	houston	29.76	-95.37
us	boston	42.36	-71.06
us	las vegas	36.17	-115.14
us	detroit	42.33	-83.05
us	secaucus	40.79	-74.06
vn	hanoi	21.03	105.85
za	johannesburg	-26.2	28.05
za	cape town	-33.92	18.42
"""

CENTROIDS = """
ae	23.42	53.85
al	41.15	20.17
am	40.07	45.04
ar	-38.42	-63.62
at	47.52	14.55
au	-25.27	133.78
az	40.14	47.58
ba	43.92	17.68
bd	23.68	90.36
be	50.5	4.47
bg	42.73	25.49
br	-14.24	-51.93
by	53.71	27.95
ca	56.13	-106.35
ch	46.82	8.23
cl	-35.68	-71.54
cn	35.86	104.2
co	4.57	-74.3
cr	9.75	-83.75
cy	35.13	33.43
cz	49.82	15.47
de	51.17	10.45
dk	56.26	9.5
do	18.74	-70.16
dz	28.03	1.66
ec	-1.83	-78.18
ee	58.6	25.01
eg	26.82	30.8
es	40.46	-3.75
fi	61.92	25.75
fr	46.23	2.21
gb	55.38	-3.44
ge	42.32	43.36
gr	39.07	21.82
gt	15.78	-90.23
hk	22.32	114.17
hr	45.1	15.2
hu	47.16	19.5
id	-0.79	113.92
ie	53.41	-8.24
il	31.05	34.85
in	20.59	78.96
iq	33.22	43.68
is	64.96	-19.02
it	41.87	12.57
jp	36.2	138.25
ke	-0.02	37.91
kh	12.57	104.99
kr	35.91	127.77
kz	48.02	66.92
lb	33.85	35.86
lt	55.17	23.88
lu	49.82	6.13
lv	56.88	24.6
ma	31.79	-7.09
md	47.41	28.37
me	42.71	19.37
mk	41.61	21.75
mt	35.94	14.38
mx	23.63	-102.55
my	4.21	101.98
ng	9.08	8.68
nl	52.13	5.29
no	60.47	8.47
np	28.39	84.12
nz	-40.9	174.89
pa	8.54	-80.78
pe	-9.19	-75.02
ph	12.88	121.77
pk	30.38	69.35
pl	51.92	19.15
pt	39.4	-8.22
py	-23.44	-58.44
ro	45.94	24.97
rs	44.02	21.01
ru	55.75	37.62
sa	23.89	45.08
se	60.13	18.64
sg	1.35	103.82
si	46.15	14.99
sk	48.67	19.7
th	15.87	100.99
tn	33.89	9.54
tr	38.96	35.24
tw	23.7	120.96
ua	48.38	31.17
us	39.83	-98.58
uy	-32.52	-55.77
uz	41.38	64.59
ve	6.42	-66.59
vn	14.06	108.28
za	-30.56	22.94
"""

NUMBER = re.compile(r"-?[0-9]+(\.[0-9]+)?")
CODE = re.compile(r"[a-z]{2}")
CITY = re.compile(r"[a-z]+( [a-z]+)*")


def parse(block, width):
    rows = [line.split("\t") for line in block.strip("\n").split("\n")]
    for row in rows:
        assert len(row) == width, row
        assert CODE.fullmatch(row[0]), row
        assert all(NUMBER.fullmatch(v) for v in row[-2:]), row
        assert -90 <= float(row[-2]) <= 90 and -180 <= float(row[-1]) <= 180, row
    return rows


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data"
    cities = parse(CITIES, 4)
    assert len(cities) == 111
    assert all(CITY.fullmatch(row[1]) for row in cities)
    assert len({(row[0], row[1]) for row in cities}) == len(cities), "a (code, city) pair occurs twice"
    centroids = parse(CENTROIDS, 3)
    assert len(centroids) == 92
    codes = [row[0] for row in centroids]
    assert codes == sorted(set(codes)), "centroid codes must be ascending and unique"
    for name, rows in (("city_positions.tsv", cities), ("country_centroids.tsv", centroids)):
        path = folder / name
        path.write_bytes("".join("\t".join(row) + "\n" for row in rows).encode("ascii"))
        print(f"{path}: {len(rows)} lines, {path.stat().st_size} bytes")


if __name__ == "__main__":
    main()
