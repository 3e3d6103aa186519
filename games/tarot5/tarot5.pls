@# Tarot for five seats, one source for every language: @{name} stands for the text of that
@# name in texts_<lang>.txt, which include tarot's; five_seats.pli names the containers, and
@# tarot's seat_texts.pli, table_rules.pli and computer_play.pli hold what the programs do at
@# any number of seats, its strength_bidding.pli the bidding over the hand strength given here.
# Tarot for five players: 78 cards, 15 to each player three at a time and a chien of three,
# the Excuse, bidding, the taker's call of a king whose holder plays with him, hidden until the
# king falls, chien and discard, trick play with its obligations, petit au bout, handfuls of
# 8, 10 and 13 trumps, scores per player.
# Seats in the order of play, to the right: 0 South, 1 East (on South's right, towards -x),
# 2 North-East, 3 North-West, 4 West. Containers: 0 deck, 1 to 5 hands of seats 0 to 4,
# 6 chien, 7 cards shown to every seat (the chien, a handful, the hand of a petit sec),
# 8 trick with the last card played first, 9 taker's side tricks, 10 defence tricks,
# 11 discard or chien set aside, 12 the tricks of the called king's holder until the king falls,
# lying with the defence's.
# Groups: 1 spades, 2 hearts, 3 diamonds, 4 clubs with values 1 to 10 then
# 11 jack, 12 knight, 13 queen, 14 king, 5 trumps 1 to 21, 6 the Excuse.
# Card points are kept in half points: 182 in a deal.
programInit
{
void OPEN()
{
AddContainer(3,-1,200,0,-175,0,180,0,0);
AddContainer(1,0,200,40,-500,-40,180,0,1);
AddContainer(1,1,-100,0,-175,0,270,0,1);
AddContainer(1,2,75,0,75,0,0,0,1);
AddContainer(1,3,325,0,75,0,0,0,1);
AddContainer(1,4,500,0,-175,0,90,0,1);
AddContainer(4,-1,260,0,-275,0,180,0,0);
# The cards shown to every seat lie in the bottom-left corner, under West's tricks and discard,
# in lines of nine, where a triple handful (thirteen cards) or a petit sec's hand (fifteen) leaves
# the hands, the trick, the plates and the texts in view.
AddContainer(4,-1,490,0,-458,0,180,0,1);
AddContainer(2,-1,200,0,-175,0,180,0,1);
AddContainer(3,-1,400,0,-325,0,180,0,0);
AddContainer(3,-1,0,0,-25,0,180,0,0);
AddContainer(3,-1,0,0,-325,0,180,0,0);
AddContainer(3,-1,0,0,-25,0,180,0,0);
# The clients see the hidden partner's tricks as the defence's: one stack, one number.
ShowContainerAs(12,10);
AddTeam("@{seat.south}");
AddTeam("@{seat.east}");
AddTeam("@{seat.northeast}");
AddTeam("@{seat.northwest}");
AddTeam("@{seat.west}");
AddPlayer(0,"@{seat.south}",200,318,-548,200,0,-230,0,1);
AddPlayer(1,"@{seat.east}",-173,318,-175,145,0,-175,270,2);
AddPlayer(2,"@{seat.northeast}",60,318,198,60,0,-120,180,3);
AddPlayer(3,"@{seat.northwest}",340,318,198,340,0,-120,180,4);
AddPlayer(4,"@{seat.west}",573,318,-175,255,0,-175,90,5);
@include "../tarot/deck_and_boxes.pli"
CreateDialogBox(6,"@{call.title}");
AddDialogBoxText(6,"@{call.kings}");
AddDialogBoxText(6,"@{call.question}");
AddDialogBoxOption(6,"@{king.spades}");
AddDialogBoxOption(6,"@{queen.spades}");
AddDialogBoxOption(6,"@{king.hearts}");
AddDialogBoxOption(6,"@{queen.hearts}");
AddDialogBoxOption(6,"@{king.diamonds}");
AddDialogBoxOption(6,"@{queen.diamonds}");
AddDialogBoxOption(6,"@{king.clubs}");
AddDialogBoxOption(6,"@{queen.clubs}");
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
# variable1 tells the computer player what to choose: 5 a discard, 1 a card, 6 the slam, 7 the
# king to call.
@include "five_seats.pli"
@include "../tarot/seat_texts.pli"
@include "../tarot/table_rules.pli"
}
programAI
{
# Modes: 2 a bid in variable5, 1 with variable1 5 a card to discard (with the last one the
# slam in variable5, 1 announced, 0 not), with variable1 1 a card to play and in variable2 1 when
# a handful is to stay hidden, or 2 with the answer in variable5 (1 shown), 10 with variable1 6
# the slam in variable5, with variable1 7 the call in variable5 (as atout below). A program that
# leaves the slam's variable5 alone leaves the slam to the table's rule, one that gives no call
# it may make leaves the call to it. In mode 1 the other variables stay untouched, since hint
# runs copy them back. At five atout is the called card (the king of suit atout, from 5 up the
# queen of suit atout-4) and playValue its holder plus one once it has fallen.
@include "five_seats.pli"
# Hand strength for the bid at five, where each hand holds 15 cards and a partner joins the
# taker: 3 a trump, 9 an oudler (the 21 and the petit as trumps and 6 more), 4 a king, 1 a
# queen.
int handStrength(int h)
{
int g;
int p;
p=3*getNbCardGroup(h,5)+9*getNbCardGroup(h,6)+6*findCard(h,5,21)+6*findCard(h,5,1);
for (g=1;g<5;g++) p=p+4*findCard(h,g,14)+findCard(h,g,13);
return p;
}
# The strengths of a prise, a garde, a garde sans and a garde contre. Over seeded deals at a table
# of these computers a prise from 26 leaves about one deal in seven thrown in; the computer takers
# make about seven gardes in ten from 29 and nearly every garde sans from 38 and garde contre from
# 44 (a garde doubles the deal's value, a garde sans multiplies it by four, a garde contre by six),
# so each waits no longer than that.
int bidTab[4]={26,29,38,44};
# A hand of 25 with a seat still to speak after it takes a petite when its search sees it end
# better than a pass: over 1,000 seeded deals at a table of these computers, played by their
# rules, 10.3 % of the deals thrown in instead of 12.0 % (8.8 % instead of 10.8 % on 1,000
# others) for as many contracts made (69.7 % against 69.5 %, 68.4 % against 68.6 %).
int petiteFrom=25;
int petiteMargin=0;
@include "../tarot/strength_bidding.pli"
@include "../tarot/computer_play.pli"
}
