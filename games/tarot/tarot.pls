@# Tarot for four seats, one source for every language: @{name} stands for the text of that
@# name in texts_<lang>.txt; four_seats.pli names the containers, seat_texts.pli, table_rules.pli
@# and computer_play.pli hold what the programs do at any number of seats, the bidding stands
@# here.
# Tarot for four players: 78 cards, the Excuse, bidding, chien and discard,
# trick play with its obligations, petit au bout, handfuls, scores per player.
# Seats in the order of play, to the right: 0 South, 1 East (on South's right, towards -x),
# 2 North, 3 West. Containers: 0 deck, 1 to 4 hands of seats 0 to 3, 5 chien, 6 cards shown
# to every seat (the chien, a handful, the hand of a petit sec), 7 trick with the last card
# played first, 8 taker tricks, 9 defence tricks, 10 discard or chien set aside, 11 unused
# (the hidden partner's tricks at five).
# Groups: 1 spades, 2 hearts, 3 diamonds, 4 clubs with values 1 to 10 then
# 11 jack, 12 knight, 13 queen, 14 king, 5 trumps 1 to 21, 6 the Excuse.
# Card points are kept in half points: 182 in a deal.
# South's hand stands tilted towards the eye of the seat's camera, which looks down at 45
# degrees, so that a player reads its indices at every screen size.
programInit
{
void OPEN()
{
AddContainer(3,-1,200,0,-175,0,180,0,0);
AddContainer(1,0,200,40,-500,-40,180,0,1);
AddContainer(1,1,-100,0,-175,0,270,0,1);
AddContainer(1,2,200,0,75,0,0,0,1);
AddContainer(1,3,500,0,-175,0,90,0,1);
AddContainer(4,-1,260,0,-275,0,180,0,0);
# The cards shown to every seat lie in the bottom-left corner, under West's tricks and discard
# and left of South's fan, in lines of nine: a petit sec's hand (eighteen cards) leaves the hands,
# the trick, the plates and the texts in view.
AddContainer(4,-1,488,0,-460,0,180,0,1);
AddContainer(2,-1,200,0,-175,0,180,0,1);
AddContainer(3,-1,400,0,-325,0,180,0,0);
AddContainer(3,-1,0,0,-25,0,180,0,0);
AddContainer(3,-1,0,0,-325,0,180,0,0);
AddContainer(3,-1,0,0,-25,0,180,0,0);
AddTeam("@{seat.south}");
AddTeam("@{seat.east}");
AddTeam("@{seat.north}");
AddTeam("@{seat.west}");
AddPlayer(0,"@{seat.south}",200,318,-548,200,0,-230,0,1);
AddPlayer(1,"@{seat.east}",-173,318,-175,145,0,-175,270,2);
AddPlayer(2,"@{seat.north}",200,318,198,200,0,-120,180,3);
AddPlayer(3,"@{seat.west}",573,318,-175,255,0,-175,90,4);
@include "deck_and_boxes.pli"
}
void LOOP()
{
}
}
programAction
{
# Phases: 2 bidding, 7 the king's call at five, 5 discard, 6 the taker's slam announcement,
# 1 trick play, 8 a deal cancelled for a petit sec, 9 waiting for the score box.
# Action modes: 2 bidding, 1 play with hints, 10 clicks ignored.
# variable1 tells the computer player what to choose: 5 a discard, 1 a card, 6 the slam.
@include "four_seats.pli"
@include "seat_texts.pli"
@include "table_rules.pli"
}
programAI
{
# Modes: 2 a bid in variable5, 1 with variable1 5 a card to discard (with the last one the
# slam in variable5, 1 announced, 0 not), with variable1 1 a card to play and in variable2 1 when
# a handful is to stay hidden, or 2 with the answer in variable5 (1 shown), 10 with variable1 6
# the slam in variable5. A program that leaves the slam's variable5 alone leaves the slam to the
# table's rule. In mode 1 the other variables stay untouched, since hint runs copy them back. At five atout is the
# called card (the king of suit atout, from 5 up the queen of suit atout-4) and playValue its
# holder plus one once it has fallen.
@include "four_seats.pli"
# Hand points for the bid, each weight fitted to how often the computer seats make a petite
# with such a hand over seeded deals: 6 a trump, 1 more a high one (15 to 20) and 1 more each
# past the seventh; 22 more the 21, 14 more the Petit, 20 the Excuse; 7 a king, 3 a queen, 2 a
# knight, 1 a card past the fourth of a suit. Voids, singletons and a king beside its queen
# change nothing measurable before the discard.
int handPoints(int h)
{
int p;
int g;
int n;
int k;
int v;
n=getNbCardGroup(h,5);
p=6*n+22*findCard(h,5,21)+14*findCard(h,5,1)+20*getNbCardGroup(h,6);
if (n>7) p=p+n-7;
n=getNbCard(h);
for (k=0;k<n;k++)
{
if (getCardGroup(h,k)==5)
{
v=getCardValue(h,k);
if (v>=15)
{
if (v<=20) p++;
}
}
}
for (g=1;g<5;g++)
{
n=getNbCardGroup(h,g);
p=p+7*findCard(h,g,14)+3*findCard(h,g,13)+2*findCard(h,g,12);
if (n>4) p=p+n-4;
}
return p;
}
# The highest contract the hand's points are worth, none when it is not above the best bid. By
# their rules alone the computer takers make about one petite in four from 68 points, one in two
# from 80 and nearly all from 100; the search makes more of them. A garde sans or contre forgoes
# the chien (FFT rules: the taker needs 56 points with no oudler, 51 with one, 41 with two, 36
# with three; the chien of a garde sans counts for him, that of a garde contre for the defence;
# a garde doubles the deal's value, a garde sans multiplies it by four, a garde contre by six),
# so they wait for hands well above the garde's. Over a petite already bid, a seat takes a garde
# from overcallFrom points: a garde keeps the chien for the taker as a petite does and needs the
# same points (FFT rules: each player speaks once, and only to bid above the best bid), so the
# deal goes to the better of the two hands with as many deals thrown in. By the rules' card play
# over 4,000 seeded deals (from 300001) the contracts made rose from 58.8 % to 59.8 %, 14.5 % of
# the deals thrown in either way (from 72 points 59.4 %); with the search, at a table of computers
# over 1,000 deals, from 56.2 % to 57.6 % (petites 222 of 504, gardes 248 of 331), 13.5 % thrown
# in either way, and against the reference copy the points stay within reach of the program's
# before (-0.74 a deal, 95 % interval [-3.16, +1.67], over 1,000 deals).
int overcallFrom=76;
int bidFor(int h)
{
int pt;
int b;
pt=handPoints(h);
b=0;
if (pt>=68) b=1;
if (pt>=84) b=2;
if (pt>=104) b=3;
if (pt>=116) b=4;
if (ruleAI.contrat==1)
{
if (pt>=overcallFrom) b=2;
}
if (b<=ruleAI.contrat) b=0;
return b;
}
# The last to speak after three passes takes a petite from 56 points unless his search, over
# deals drawn from his hand and the passes heard, ends clearly better passing or in a garde: the
# three who passed hold less than a petite each. By the rules' card play fewer than one in three
# of his petites from 56 to 67 points are made, so the search's veto keeps the better ones: at a
# table of computers, over 700 seeded deals, 15.0 % of the deals thrown in instead of 17.3 %, for
# as many contracts made (52.9 % against 53.0 %).
int lastSeatBid(int h)
{
if (handPoints(h)>=56)
return 1;
return -1;
}
# 1 when a handful is better kept hidden: its bonus goes to the side that wins the deal, so the
# taker shows it only with a hand he makes three times in four, a defender unless the taker holds
# a garde sans or more.
int keepsHandful(int h)
{
if (ruleAI.player==ruleAI.mainPlayer)
{
if (handPoints(h)>=90)
return 0;
return 1;
}
if (ruleAI.contrat>=3)
return 1;
return 0;
}
@include "computer_play.pli"
}
